#!/usr/bin/env python3
"""A dashboard that takes 64 MiB a second: Morvik, whose web process is
stopped at its memory limit, beside the bare WebKitGTK window, which has no
limit. Both load the same page under Xvfb, interleaved run by run, each with
a fresh data folder and its web processes under bubblewrap.

Each run lasts until the page has taken the limit and 1 GiB more (the page
then stops taking, so that the bare window does not take the machine down),
or, for Morvik, until its own page is on the screen. The figures of a run:
the peak memory (PSS) of the whole process tree (window, web and network
processes), sampled every 50 ms, and for Morvik the time from the web
process crossing the limit (its own private memory, as WebKit measures it)
to the web process being stopped and to Morvik's page on the screen.

    bench/memory_ceiling.py BUILD_DIR [RUNS] [--shipped] [--fast]

By default Morvik is the test build with the small limit it was built with
(MORVIK_E2E_MEMORY_LIMIT_MIB in the build's cache); with --shipped, the test
build with the limit the shipped program chooses on this machine. With
--fast the page takes 1 GiB a second (64 MiB every 62 ms).

Then the cost of the checks: Morvik on the page once it has stored its data
and before it takes any memory, for IDLE_S seconds, the processor time its
window process (which looks at the web processes' memory) and its web
process (which WebKit has measure itself) spend a second.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import harness

STEP_MIB, EVERY_MS = (64, 62) if "--fast" in sys.argv else (16, 250)
RATE_MIB_S = STEP_MIB * 1000 / EVERY_MS
IDLE_S = 30
# Morvik's own page: its button, in the light colour scheme.
BUTTON_COLOUR = "#2352C4"


def shipped_limit_mib():
    """The shipped program's choice on this machine: a quarter of the
    memory, at least 1 GiB and at most 4 GiB."""
    physical = os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE")
    return min(max(physical // 4 // (1024 * 1024), 1024), 4096)


def cached_limit_mib(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        match = re.search(r"^MORVIK_E2E_MEMORY_LIMIT_MIB:\w+=(\d+)$", f.read(), re.M)
    return int(match.group(1))


class HogDashboard(harness.Dashboard):
    """The test dashboard serving the page that takes memory, stopping at `cap`."""

    def __init__(self, cap_mib):
        self.cap = cap_mib
        super().__init__("memory_hog")

    def transform(self, path, body):
        if path.endswith("memory_hog.html"):
            line = b"const STEP_MIB = 16, EVERY_MS = 250, CAP_MIB = "
            assert line in body
            body = body.replace(line, f"const STEP_MIB = {STEP_MIB}, EVERY_MS = {EVERY_MS}, "
                                      f"CAP_MIB = ".encode())
            return re.sub(rb"CAP_MIB = \d+", b"CAP_MIB = %d" % self.cap, body)
        return body


def private_dirty_kib(pid):
    """The process's own written memory, near what WebKit's measurement counts."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Private_Dirty:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_seconds(pid):
    """The processor time (user and system) the process has spent."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idle_cost(display, dashboard, morvik):
    """Processor milliseconds a second of the window and the web process
    while the page holds still."""
    data_home = tempfile.mkdtemp(prefix="morvik-bench-")
    env = dict(display.env, XDG_DATA_HOME=data_home)
    proc = subprocess.Popen([morvik], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        dashboard.drain()
        dashboard.report("stored", timeout=60)
        web = harness.web_processes(proc.pid)[0]
        time.sleep(2)
        before = cpu_seconds(proc.pid), cpu_seconds(web)
        time.sleep(IDLE_S)
        after = cpu_seconds(proc.pid), cpu_seconds(web)
        return [(a - b) * 1000 / IDLE_S for a, b in zip(after, before)]
    finally:
        harness.stop_process(proc, grace=10)
        shutil.rmtree(data_home, True)


def shows_morviks_page(display):
    histogram = subprocess.run(["import", "-window", "root", "-depth", "8", "-format", "%c", "histogram:info:-"],
                               env=display.env, capture_output=True, text=True).stdout
    for line in histogram.splitlines():
        count = line.split(":")[0].strip()
        if BUTTON_COLOUR in line and count.isdigit() and int(count) > 2000:
            return True
    return False


def run_once(display, dashboard, argv, limit_mib, watch_for_page):
    data_home = tempfile.mkdtemp(prefix="morvik-bench-")
    env = dict(display.env, XDG_DATA_HOME=data_home)
    proc = subprocess.Popen(argv(data_home), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        dashboard.drain()
        dashboard.report("stored", timeout=60)
        start = time.monotonic()
        duration = (limit_mib + 1024) / RATE_MIB_S + 5
        peak = 0
        hog = None
        crossed = stopped = shown = None
        while time.monotonic() - start < duration:
            tree = harness.process_tree(proc.pid)
            peak = max(peak, harness.pss_kib(tree))
            now = time.monotonic()
            web = harness.web_processes(proc.pid)
            if hog is None and web:
                hog = web[0]
            if hog and crossed is None and private_dirty_kib(hog) >= limit_mib * 1024:
                crossed = now
            if hog and stopped is None and hog not in web:
                stopped = now
            if watch_for_page and stopped and shows_morviks_page(display):
                shown = time.monotonic()
                break
            time.sleep(0.05)
        return {
            "peak_mib": peak / 1024,
            "stopped_s": stopped - crossed if crossed and stopped else None,
            "shown_s": shown - crossed if crossed and shown else None,
        }
    finally:
        harness.stop_process(proc, grace=10)
        shutil.rmtree(data_home, True)


def main():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") and shutil.which("dbus-run-session"):
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    shipped = "--shipped" in sys.argv
    build = args[0] if args else "build"
    runs = int(args[1]) if len(args) > 1 else 3
    if shipped:
        morvik = os.path.join(build, "tests", "e2e", "morvik_e2e")
        limit = shipped_limit_mib()
    else:
        morvik = os.path.join(build, "tests", "e2e", "morvik_e2e_memory")
        limit = cached_limit_mib(build)
    bare = os.path.join(build, "bench", "bare_window")
    url = f"http://127.0.0.1:{harness.PORT}/"

    display = harness.Display()
    dashboard = HogDashboard(limit + 1024)
    dashboards = [dashboard]
    variants = {
        "morvik": (lambda d: [morvik], True),
        "bare": (lambda d: [bare, url, os.path.join(d, "com.morvik.app"), "sandbox"], False),
    }
    results = {name: [] for name in variants}
    try:
        for _ in range(runs):
            for name, (argv, watch) in variants.items():
                results[name].append(run_once(display, dashboard, argv, limit, watch))
        # The same port, for a page that takes nothing.
        dashboards.pop().close()
        dashboards.append(HogDashboard(0))
        window_ms, web_ms = idle_cost(display, dashboards[0], morvik)
    finally:
        for d in dashboards:
            d.close()
        display.close()

    def median(name, key):
        values = [r[key] for r in results[name] if r[key] is not None]
        return statistics.median(values) if values else float("nan")

    m_peak, b_peak = median("morvik", "peak_mib"), median("bare", "peak_mib")
    print(f"page taking {RATE_MIB_S:.0f} MiB/s; Morvik's limit {limit} MiB"
          f"{' (shipped choice on this machine)' if shipped else ' (test build)'}; "
          f"runs: {runs} each, interleaved")
    print(f"  peak PSS of the process tree (median): morvik {m_peak:.0f} MiB, "
          f"bare {b_peak:.0f} MiB, ratio {m_peak / b_peak:.2f}")
    each = ", ".join(f"{r['stopped_s']:.1f}" for r in results["morvik"] if r["stopped_s"])
    print(f"  crossing the limit -> web process stopped (median): "
          f"{median('morvik', 'stopped_s'):.1f} s (each run: {each})")
    print(f"  crossing the limit -> Morvik's page on the screen (median): "
          f"{median('morvik', 'shown_s'):.1f} s")
    print(f"  bare window: never stopped; runs held at the page's cap of {limit + 1024} MiB")
    print(f"  a page holding still for {IDLE_S} s: window process {window_ms:.2f} ms/s, "
          f"web process {web_ms:.2f} ms/s of processor time")


if __name__ == "__main__":
    main()
