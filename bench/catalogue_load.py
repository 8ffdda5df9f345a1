"""What loading Morvik's catalogue costs at start: bench/catalogue_start run
ROUNDS times under a German locale (whose catalogue it opens) and under the
"C" locale (no catalogue), interleaved, the locale compiled into a folder of
the run's own. Prints the medians of each phase in microseconds.

    scripts/bench catalogue_load BUILD_DIR [ROUNDS]"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    program = os.path.join(build, "bench", "catalogue_start")
    locales = tempfile.mkdtemp(prefix="morvik-bench-locales-")
    try:
        subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                        os.path.join(locales, "de_DE.UTF-8")], capture_output=True)
        # (column, LANG, how the locale is taken)
        kinds = [("de_DE.UTF-8", "de_DE.UTF-8", []), ("C", "C", []),
                 ("de_DE.UTF-8, bare setlocale", "de_DE.UTF-8", ["setlocale"])]
        runs = {name: [] for name, _, _ in kinds}
        for _ in range(rounds):
            for name, lang, extra in kinds:
                env = {"PATH": os.environ.get("PATH", ""), "LANG": lang, "LOCPATH": locales}
                out = subprocess.run([program, os.path.join(build, "locale"), *extra], env=env,
                                     capture_output=True, text=True, check=True).stdout
                runs[name].append(json.loads(out))
        print(f"{rounds} starts each, medians in µs")
        print("| Phase | " + " | ".join(runs) + " |")
        print("|---|" + "---|" * len(runs))
        for phase in ("locale", "bind", "first", "hundred"):
            values = [statistics.median(run[phase] / 1000 for run in seen) for seen in runs.values()]
            print(f"| {phase} | " + " | ".join(f"{v:.1f}" for v in values) + " |")
        totals = [statistics.median(sum(run[p] for p in ("locale", "bind", "first")) / 1000
                                    for run in seen) for seen in runs.values()]
        print("| locale + bind + first | " + " | ".join(f"{v:.1f}" for v in totals) + " |")
        print("texts:", {lang: seen[0]["text"] for lang, seen in runs.items()})
    finally:
        shutil.rmtree(locales, ignore_errors=True)


if __name__ == "__main__":
    main()
