#!/usr/bin/env python3
"""Where one launch goes, for Morvik beside the bare WebKitGTK window: the
milliseconds from process start to each mark, medians of interleaved
launches under Xvfb, each process tree on the same 4 cores.

The marks come from three places, all on the monotonic clock:
- the UI process itself, through a preloaded library
  (build/bench/launch_marks_preload.so): main, GTK's start, the
  application's registration, the web context, the page's load call, the
  window's first show;
- the kernel's process events: when bubblewrap, the bus proxy, the network
  process and the web process were started, those under the launched
  program only (needs root; left out otherwise);
- the page: its navigation timing (navigation start, request, response, DOM
  interactive, load event), and the dashboard's header first on the screen.

    scripts/bench launch_budget BUILD_DIR [RUNS]
"""

import os
import statistics
import subprocess
import sys
import time

import harness
from launch_marks import FirstPixels, ProcessStarts
from launch_memory import on_four_cores, under_session_bus

# The process names as the kernel keeps them (15 characters).
CHILDREN = [("first bubblewrap started", "bwrap"), ("first bubblewrap ended", None), ("network process started", "WebKitNetworkPr"),
            ("bus proxy started", "xdg-dbus-proxy"), ("web process started", "WebKitWebProces")]
PAGE = [("navigation start", "navigationStart"), ("request start", "requestStart"),
        ("response start", "responseStart"), ("DOM interactive", "domInteractive"),
        ("load event", "loadEventStart")]
ORDER = ["main", "gtk_init start", "gtk_init end", "registration start", "registration end",
         "window made start", "window made end", "web context start", "web context end", "sandbox switch start", "sandbox switch end",
         "web view settings", "load_uri start", "load_uri end", "window shown start",
         "window shown end", *(name for name, _ in CHILDREN),
         *(name for name, _ in PAGE), "load report at the harness", "first pixels"]


def launch(argv, env, folder, display, dashboard, pixels, starts):
    marks_file = os.path.join(folder, "marks")
    env = dict(env, LD_PRELOAD=PRELOAD, MORVIK_LAUNCH_MARKS=marks_file)
    dashboard.drain()
    starts.clear()
    pixels.start()
    wall_offset = time.time() - time.monotonic()
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        seen = dashboard.report("loaded", timeout=60)
        reported = time.monotonic()
        shown = pixels.wait(30)
        marks = {"load report at the harness": reported}
        if shown:
            marks["first pixels"] = shown
        for name, key in PAGE:
            value = seen.get("timing", {}).get(key)
            if value:
                marks[name] = value / 1000 - wall_offset
        for at, pid, comm in starts.since(start, below=proc.pid):
            for name, wanted in CHILDREN:
                if comm == wanted and name not in marks:
                    marks[name] = at
                    if comm == "bwrap" and starts.ended(pid):
                        marks["first bubblewrap ended"] = starts.ended(pid)
        with open(marks_file) as f:
            for line in f:
                pid, rest = line.split(" ", 1)
                name, stamp = rest.rsplit(" ", 1)
                if int(pid) == proc.pid and name not in marks:
                    marks[name] = int(stamp) / 1e9
        return {name: (at - start) * 1000 for name, at in marks.items()}
    finally:
        pixels.stop()
        harness.stop_process(proc, grace=10)
        harness.end_processes_naming(folder, "XDG_DATA_HOME")
        subprocess.run(["rm", "-rf", folder])


def main():
    under_session_bus()
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    global PRELOAD
    PRELOAD = os.path.abspath(os.path.join(build, "bench", "launch_marks_preload.so"))
    on_four_cores()
    morvik = os.path.join(build, "tests", "e2e", "morvik_e2e")
    bare = os.path.join(build, "bench", "bare_window")
    display = harness.Display(window_manager=False)
    dashboard = harness.Dashboard("launch")
    url = dashboard.url
    pixels = FirstPixels(display.env["DISPLAY"])
    starts = ProcessStarts()
    variants = {
        "Morvik": lambda folder: [morvik],
        "bare window": lambda folder: [bare, url, os.path.join(folder, "com.morvik.app"),
                                       "sandbox"],
    }
    results = {name: [] for name in variants}
    scratch = os.environ.get("TMPDIR", "/tmp")
    try:
        for round_ in range(runs + 1):
            names = list(variants)
            if round_ % 2:
                names.reverse()
            for name in names:
                folder = os.path.join(scratch, f"budget-{round_}-{len(results[name])}")
                os.makedirs(folder)
                env = dict(display.env, XDG_DATA_HOME=folder, HOME=folder,
                           XDG_CACHE_HOME=os.path.join(folder, ".cache"),
                           XDG_CONFIG_HOME=os.path.join(folder, ".config"),
                           TMPDIR=folder)
                got = launch(variants[name](folder), env, folder, display, dashboard, pixels,
                             starts)
                if round_:  # the first round warms the caches; not counted
                    results[name].append(got)
    finally:
        starts.close()
        pixels.close()
        dashboard.close()
        display.close()

    print(f"{time.strftime('%Y-%m-%d')}: {runs} launches each, interleaved, under Xvfb, "
          f"on {len(os.sched_getaffinity(0))} of {os.cpu_count()} cores; ms since launch, "
          "medians")
    if not starts.available:
        print("  (process starts left out: the kernel's process events need root)")
    print()
    print("| mark | Morvik | bare window | Morvik / bare |")
    print("|---|---|---|---|")
    for mark in ORDER:
        values = {}
        for name in variants:
            got = [r[mark] for r in results[name] if mark in r]
            values[name] = statistics.median(got) if got else None
        if not any(v is not None for v in values.values()):
            continue
        m, b = values["Morvik"], values["bare window"]
        ratio = f"{m / b:.2f}" if m is not None and b else "-"
        cells = " | ".join(f"{v:.1f}" if v is not None else "-" for v in (m, b))
        print(f"| {mark} | {cells} | {ratio} |")


PRELOAD = ""

if __name__ == "__main__":
    main()
