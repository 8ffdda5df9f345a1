#!/usr/bin/env python3
"""How smoothly a moving dashboard runs with compositing off and with
WebKit's own compositing, side by side in one run, under Xvfb.

The page (tests/e2e/pages/smoothness.html) has a CSS animation, a canvas
chart redrawn on every frame and a 3,000-row table under a fixed header. Real
wheel events (xdotool, through the X server) scroll the table while the page
times five seconds of frames with requestAnimationFrame: the frame rate, the
longest frame, the 95th percentile and the frames over 50 ms; the harness
takes the CPU time of the whole process tree, and of the X server that
shows its frames, over the same stretch. Rounds
alternate between the two test builds fixed one way each, and the program's
own build, which asks the machine, runs beside them.

    bench/smoothness.py BUILD_DIR [ROUNDS]
"""

import os
import statistics
import subprocess
import sys
import time

import harness
from offline_page import cpu_seconds
from peers import composited, dashboard_port

SECONDS = 5  # as the page times them
WHEEL_DELAY_MS = 50  # 20 wheel clicks a second


def round_of(display, dashboard, binary):
    dashboard.drain()
    app = harness.Morvik(display.env, binary=binary)
    try:
        dashboard.report("ready", timeout=60)
        window = display.window_of(app.pid)
        x, y = harness.window_origin(display, window)
        display.run("xdotool", "mousemove", str(x + 600), str(y + 500))
        pids = harness.process_tree(app.pid)
        server = [display.xvfb.pid]
        cpu_before, wall_before = cpu_seconds(pids), time.monotonic()
        server_before = cpu_seconds(server)
        clicks = (SECONDS + 2) * 1000 // WHEEL_DELAY_MS
        wheel = subprocess.Popen(["xdotool", "click", "--repeat", str(clicks), "--delay",
                                  str(WHEEL_DELAY_MS), "5"], env=display.env)
        try:
            seen = dashboard.report("smoothness", timeout=60)
            cpu = cpu_seconds(harness.process_tree(app.pid)) - cpu_before
            wall = time.monotonic() - wall_before
            seen["cpu"] = 100 * cpu / wall
            seen["server_cpu"] = 100 * (cpu_seconds(server) - server_before) / wall
            seen["composited"] = composited(harness.process_tree(app.pid))
        finally:
            wheel.kill()
            wheel.wait()
        return seen
    finally:
        app.discard()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    e2e = os.path.join(build, "tests", "e2e")
    builds = {
        "compositing off": os.path.join(e2e, "morvik_e2e_compositing_off"),
        "WebKit's default": os.path.join(e2e, "morvik_e2e_compositing_webkit_default"),
        "Morvik as built": os.path.join(e2e, "morvik_e2e"),
    }
    # Four cores for each process tree, the same for every build.
    cpus = sorted(os.sched_getaffinity(0))
    if len(cpus) > 4:
        os.sched_setaffinity(0, cpus[-4:])
    display = harness.Display(window_manager=False)
    dashboard = harness.Dashboard("smoothness", port=dashboard_port(build))
    results = {name: [] for name in builds}
    try:
        for _ in range(rounds):
            for name, binary in builds.items():
                results[name].append(round_of(display, dashboard, binary))
    finally:
        dashboard.close()
        display.close()

    print(f"{rounds} rounds each, interleaved, {SECONDS} s of frames while wheel events scroll "
          f"the table, under Xvfb on {len(os.sched_getaffinity(0))} of {os.cpu_count()} cores")
    print()
    print("| build | composited through GL | frame rate | longest frame | 95th percentile "
          "| frames over 50 ms | CPU of the tree | CPU of the X server | scrolled |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name, seen in results.items():
        def med(key):
            return statistics.median(r[key] for r in seen)
        modes = {r["composited"] for r in seen}
        mode = "yes" if modes == {True} else "no" if modes == {False} else "varied"
        print(f"| {name} | {mode} | {med('fps'):.1f} fps | {med('longest'):.0f} ms "
              f"(worst {max(r['longest'] for r in seen):.0f}) | {med('p95'):.1f} ms "
              f"| {med('over50'):.0f} | {med('cpu'):.0f} % of a core | {med('server_cpu'):.0f} % "
              f"| {med('scrolled'):.0f} px |")
    print()
    print("medians of the rounds")


if __name__ == "__main__":
    main()
