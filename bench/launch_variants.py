#!/usr/bin/env python3
"""Morvik's launch in other settings beside itself as built, for trying one
of WebKit's or GTK's switches (or a change to the page) before building it
into Morvik: the marks of bench/launch_budget.py, medians of interleaved
launches under Xvfb, each process tree on the same 4 cores.

    scripts/bench launch_variants BUILD_DIR RUNS VARIANT...

A VARIANT is NAME:SETTING,SETTING,... where a SETTING is
- VARIABLE=VALUE: set in the program's environment (VARIABLE= with nothing
  after it takes the variable out);
- bare: the bare WebKitGTK window instead of Morvik's test build;
- without-shadows: the dashboard served without its cards' shadows.
The first variant is the one the others are compared with, e.g.

    scripts/bench launch_variants build 9 "as built:" \\
        "with the user's 0:WEBKIT_DMABUF_RENDERER_FORCE_SHM=0"
"""

import os
import statistics
import sys
import time

import harness
import launch_budget
from launch_marks import FirstPixels, ProcessStarts
from launch_memory import on_four_cores, under_session_bus

SHADOWS = b"box-shadow: 0 1px 3px #0002;"


def parse(text):
    name, _, rest = text.partition(":")
    variant = {"name": name, "bare": False, "shadows": True, "env": {}}
    for setting in filter(None, rest.split(",")):
        if setting == "bare":
            variant["bare"] = True
        elif setting == "without-shadows":
            variant["shadows"] = False
        elif "=" in setting:
            key, _, value = setting.partition("=")
            variant["env"][key] = value
        else:
            raise SystemExit(f"not a setting: {setting!r}")
    return variant


def median(values):
    return statistics.median(values) if values else None


def main():
    under_session_bus()
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    build, runs = sys.argv[1], int(sys.argv[2])
    variants = [parse(variant) for variant in sys.argv[3:]]
    launch_budget.PRELOAD = os.path.abspath(os.path.join(build, "bench", "launch_marks_preload.so"))
    on_four_cores()
    morvik = os.path.join(build, "tests", "e2e", "morvik_e2e")
    bare = os.path.join(build, "bench", "bare_window")
    display = harness.Display(window_manager=False)
    dashboard = harness.Dashboard("launch")
    serving = {"shadows": True}
    dashboard.transform = lambda path, body: (
        body if serving["shadows"] else body.replace(SHADOWS, b""))
    pixels = FirstPixels(display.env["DISPLAY"])
    starts = ProcessStarts()
    results = {v["name"]: [] for v in variants}
    scratch = os.environ.get("TMPDIR", "/tmp")
    try:
        for round_ in range(runs + 1):
            # Each round starts with the next variant, so that no variant is
            # always the one after another.
            turn = round_ % len(variants)
            for variant in variants[turn:] + variants[:turn]:
                folder = os.path.join(scratch, f"variant-{round_}-{len(results[variant['name']])}")
                os.makedirs(folder)
                env = dict(display.env, XDG_DATA_HOME=folder, HOME=folder,
                           XDG_CACHE_HOME=os.path.join(folder, ".cache"),
                           XDG_CONFIG_HOME=os.path.join(folder, ".config"), TMPDIR=folder)
                for key, value in variant["env"].items():
                    if value:
                        env[key] = value
                    else:
                        env.pop(key, None)
                argv = ([bare, dashboard.url, os.path.join(folder, "com.morvik.app"), "sandbox"]
                        if variant["bare"] else [morvik])
                serving["shadows"] = variant["shadows"]
                got = launch_budget.launch(argv, env, folder, display, dashboard, pixels, starts)
                if round_:  # the first round warms the caches; not counted
                    results[variant["name"]].append(got)
    finally:
        starts.close()
        pixels.close()
        dashboard.close()
        display.close()

    names = [v["name"] for v in variants]
    print(f"{time.strftime('%Y-%m-%d')}: {runs} launches each, interleaved, under Xvfb, "
          f"on {len(os.sched_getaffinity(0))} of {os.cpu_count()} cores; ms since launch, "
          "medians; the ratios are to the first column")
    print()
    print("| mark | " + " | ".join(names) + " | " + " | ".join(f"{n} / {names[0]}"
                                                          for n in names[1:]) + " |")
    print("|---|" + "---|" * (2 * len(names) - 1))
    for mark in launch_budget.ORDER:
        values = [median([r[mark] for r in results[n] if mark in r]) for n in names]
        if all(v is None for v in values):
            continue
        cells = ["-" if v is None else f"{v:.0f}" for v in values]
        ratios = ["-" if v is None or not values[0] else f"{v / values[0]:.2f}"
                  for v in values[1:]]
        print(f"| {mark} | " + " | ".join(cells + ratios) + " |")
    print()
    # Phases taken launch by launch, then their medians.
    phases = [("web process started", "navigation start"), ("load event", "first pixels"),
              ("launch", "load event"), ("launch", "first pixels")]
    for start, end in phases:
        row = []
        for n in names:
            spans = [r[end] - (r[start] if start != "launch" else 0) for r in results[n]
                     if end in r and (start == "launch" or start in r)]
            m = median(spans)
            row.append(f"{n} {m:.0f} ({min(spans):.0f}-{max(spans):.0f})" if spans else f"{n} -")
        print(f"{start} -> {end}, ms: " + "; ".join(row))


if __name__ == "__main__":
    main()
