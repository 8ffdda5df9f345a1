#!/usr/bin/env python3
"""Refused calls per second from the page, on each carrier, beside a raw
round trip through the same web view: a corva:// fetch for the scheme
carrier, and an unreadable message answered with a console.error script for
the message carrier. The kinds alternate in blocks in one page. On the
scheme carrier a third kind, a corva:// POST with the body and headers of a
call, shows what the request itself costs without the page scripts.

    bench/bridge_throughput.py BUILD_DIR [ROUNDS]
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402


def main():
    # Round trips cross three processes; left free, the scheduler moves them
    # between cores and the rates wander by a third from run to run. Two cores
    # for the whole tree keep both kinds of round trip on the same footing.
    cpus = sorted(os.sched_getaffinity(0))
    if len(cpus) > 2:
        os.sched_setaffinity(0, cpus[-2:])
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    harness.MORVIK = os.path.join(build, "tests", "e2e", "morvik_e2e")
    display = harness.Display(window_manager=False)
    try:
        for scenario in ("throughput_scheme", "throughput_message"):
            dashboard = harness.Dashboard(scenario)
            bridge, raw, post = [], [], []
            try:
                for _ in range(rounds):
                    app = harness.Morvik(display.env)
                    result = dashboard.report("throughput", timeout=120)
                    app.kill()
                    bridge.append(result["bridge"])
                    raw.append(result["raw"])
                    if "post" in result:
                        post.append(result["post"])
            finally:
                dashboard.close()
            b, r = statistics.median(bridge), statistics.median(raw)
            print(f"{result['carrier']} carrier: refused calls {b:.0f}/s, raw round trip {r:.0f}/s, "
                  f"time ratio {r / b:.2f}")
            if post:
                p = statistics.median(post)
                print(f"  same POST without the page scripts {p:.0f}/s: time ratio to the raw round "
                      f"trip {r / p:.2f}, bridge call to it {p / b:.2f}")
    finally:
        display.close()


if __name__ == "__main__":
    main()
