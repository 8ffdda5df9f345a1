#!/usr/bin/env python3
"""Launch time and memory of Morvik in English ("C") beside Morvik in German
and in Hebrew, its catalogue loaded and its bars laid out right to left,
interleaved run by run on the loopback test dashboard under Xvfb (the
locales compiled into a folder of the run's own). Measured as
launch_memory.py measures: process start to the dashboard's load event, then
the PSS and USS of the whole process tree.

    scripts/bench locale_launch BUILD_DIR [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import tempfile

import harness
from launch_memory import measure, start


def main():
    build, runs, morvik = start()
    locales = tempfile.mkdtemp(prefix="morvik-bench-locales-")
    for name in ("de_DE", "he_IL"):
        subprocess.run(["localedef", "-i", name, "-f", "UTF-8",
                        os.path.join(locales, name + ".UTF-8")], capture_output=True)
    display = harness.Display(window_manager=False)
    dashboard = harness.Dashboard("basic")
    variants = {lang: {"LANG": lang, "LC_ALL": "", "LANGUAGE": "", "LOCPATH": locales}
                for lang in ("C", "de_DE.UTF-8", "he_IL.UTF-8")}
    results = {name: [] for name in variants}
    try:
        for _ in range(runs):
            for name, env in variants.items():
                results[name].append(measure(display, dashboard, lambda d: [morvik], env))
    finally:
        dashboard.close()
        display.close()
        shutil.rmtree(locales, ignore_errors=True)

    base = [statistics.median(column) for column in zip(*results["C"])]
    print(f"runs: {runs} each, interleaved; medians, ratio to C")
    print("| Locale | Launch to load event | PSS | USS |")
    print("|---|---|---|---|")
    for name in variants:
        values = [statistics.median(column) for column in zip(*results[name])]
        print(f"| {name} | {values[0]:.0f} ms ({values[0] / base[0]:.2f}) "
              f"| {values[1]:.1f} MiB ({values[1] / base[1]:.2f}) "
              f"| {values[2]:.1f} MiB ({values[2] / base[2]:.2f}) |")


if __name__ == "__main__":
    main()
