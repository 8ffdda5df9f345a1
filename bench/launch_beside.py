#!/usr/bin/env python3
"""Launch time and memory of two builds of Morvik side by side: the test
program of BUILD_DIR beside that of OTHER_BUILD_DIR (a build of another
commit, with the same dashboard port), interleaved run by run, measured as
bench/launch_memory.py measures (process start to the dashboard's load event,
then PSS and USS of the whole process tree), so that a change's cost at
launch reads as one ratio.

    scripts/bench launch_beside BUILD_DIR OTHER_BUILD_DIR [RUNS]
"""

import os
import statistics
import sys

import harness
from launch_memory import measure, on_four_cores, under_session_bus


def main():
    under_session_bus()
    build, other = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    # The same four cores for both programs.
    on_four_cores()
    programs = {"this": os.path.join(build, "tests", "e2e", "morvik_e2e"),
                "other": os.path.join(other, "tests", "e2e", "morvik_e2e")}
    display = harness.Display(window_manager=False)
    dashboard = harness.Dashboard("basic")
    results = {name: [] for name in programs}
    try:
        for _ in range(runs):
            for name, program in programs.items():
                results[name].append(measure(display, dashboard, lambda _, p=program: [p], {}))
    finally:
        dashboard.close()
        display.close()

    medians = {name: [statistics.median(column) for column in zip(*rows)]
               for name, rows in results.items()}
    print(f"runs: {runs} each, interleaved")
    for name, path in ((build, "this"), (other, "other")):
        time_ms, pss, uss = medians[path]
        low = min(row[0] for row in results[path])
        high = max(row[0] for row in results[path])
        print(f"  {name}: launch -> load event {time_ms:.0f} ms (runs {low:.0f}-{high:.0f}), "
              f"PSS {pss:.1f} MiB, USS {uss:.1f} MiB")
    this, that = medians["this"], medians["other"]
    print(f"  ratio this/other: launch {this[0] / that[0]:.2f}, PSS {this[1] / that[1]:.2f}, "
          f"USS {this[2] / that[2]:.2f}")


if __name__ == "__main__":
    main()
