#!/usr/bin/env python3
"""Refused calls per second from the page, on each carrier, beside a raw
round trip through the same web view: a corva:// fetch for the scheme
carrier, and an unreadable message answered with a console.error script for
the message carrier. The kinds alternate in blocks in one page. On the
scheme carrier a third kind, a corva:// POST with the body and headers of a
call, shows what the request itself costs without the page scripts.

    scripts/bench bridge_throughput BUILD_DIR [ROUNDS]
"""

import statistics
import sys

from page_reports import page_reports


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    reports = page_reports(build, ("throughput_scheme", "throughput_message"), "throughput", rounds)
    for results in reports.values():
        bridge = statistics.median(result["bridge"] for result in results)
        raw = statistics.median(result["raw"] for result in results)
        print(f"{results[0]['carrier']} carrier: refused calls {bridge:.0f}/s, raw round trip "
              f"{raw:.0f}/s, time ratio {raw / bridge:.2f}")
        if "post" in results[0]:
            post = statistics.median(result["post"] for result in results)
            print(f"  same POST without the page scripts {post:.0f}/s: time ratio to the raw round "
                  f"trip {raw / post:.2f}, bridge call to it {post / bridge:.2f}")


if __name__ == "__main__":
    main()
