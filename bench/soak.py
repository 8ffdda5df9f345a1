#!/usr/bin/env python3
"""A hostile page calling the bridge at full rate for 60 s, once on each
carrier, the two Morvik processes side by side: 32 refused calls in flight at
all times and a forged call (wrong invoke key) after every tenth. Prints the
UI and web processes' resident memory at 10 s and at the end, and whether
every call that has an answer by design got one.

    scripts/bench soak BUILD_DIR
"""

import os
import sys
import time

import harness

SECONDS = 60  # the page's own running time (pages/soak.html)
SETTLED = 10  # the figures are compared from this second on


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def web_process(pid):
    for child in harness.process_tree(pid):
        try:
            with open(f"/proc/{child}/comm") as f:
                if f.read().startswith("WebKitWebProces"):
                    return child
        except OSError:
            pass
    return None


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    binary = os.path.join(build, "tests", "e2e", "morvik_e2e")
    display = harness.Display(window_manager=False)
    dashboard = harness.Dashboard("soak_scheme")
    apps = {}
    try:
        # One dashboard serves both: the page at "/" is switched once the
        # first process has loaded it.
        apps["scheme"] = harness.Morvik(display.env, binary=binary)
        starts = {dashboard.report("soak-start", timeout=60)["carrier"]: time.monotonic()}
        dashboard.scenario = "soak_message"
        apps["message"] = harness.Morvik(display.env, binary=binary)
        starts[dashboard.report("soak-start", timeout=60)["carrier"]] = time.monotonic()

        memory = {carrier: {} for carrier in apps}
        ticks, done = {}, {}

        def sample(at):
            for carrier, app in apps.items():
                if carrier in memory and at not in memory[carrier] and \
                        time.monotonic() - starts[carrier] >= at:
                    memory[carrier][at] = (rss_kib(app.pid), rss_kib(web_process(app.pid)))

        while len(done) < len(apps):
            sample(SETTLED)
            sample(SECONDS - 0.5)
            try:
                item = dashboard.reports.get(timeout=0.2)
            except Exception:  # queue.Empty
                continue
            if item.get("kind") == "soak-tick":
                ticks[item["carrier"]] = item
            elif item.get("kind") == "soak-done":
                done[item["carrier"]] = item

        for carrier in ("scheme", "message"):
            app, d = apps[carrier], done[carrier]
            (ui0, web0), (ui1, web1) = memory[carrier][SETTLED], memory[carrier][SECONDS - 0.5]
            rate = d["answered"] / SECONDS
            lines = [l for l in app.stderr().splitlines() if l]
            print(f"{carrier} carrier: {d['answered']} calls answered of {d['sent']} "
                  f"({rate:.0f}/s, {d['refused']} refused, {d['other']} other), "
                  f"unanswered {d['unanswered']} ({d['outcome']}); forged {d['forged']}, "
                  f"answered {d['forgedAnswered']}, {len(lines)} lines on stderr")
            print(f"  UI process RSS  {ui0 / 1024:7.1f} MiB at {SETTLED} s, {ui1 / 1024:7.1f} MiB "
                  f"at {SECONDS} s: {(ui1 - ui0) / 1024:+.1f} MiB")
            print(f"  web process RSS {web0 / 1024:7.1f} MiB at {SETTLED} s, {web1 / 1024:7.1f} MiB "
                  f"at {SECONDS} s: {(web1 - web0) / 1024:+.1f} MiB")
            print(f"  still running: {app.running()}")
    finally:
        for app in apps.values():
            app.discard()
        dashboard.close()
        display.close()


if __name__ == "__main__":
    main()
