#!/usr/bin/env python3
"""Launch time and memory of Morvik beside a bare WebKitGTK window.

Both programs load the same loopback test dashboard under Xvfb, interleaved
run by run, each with its web processes under bubblewrap and unconfined
(WebKit's own switch turns Morvik's sandbox off). For each run it measures the time from process start to the
dashboard's load event (the page reports it to the harness), then the memory
of the whole process tree (UI, web and network processes) once loaded: PSS,
and the private part of it (USS), which other programs that map the same
libraries at the same time do not shift.

    scripts/bench launch_memory BUILD_DIR [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import harness


def measure(display, dashboard, argv, env):
    data_home = tempfile.mkdtemp(prefix="morvik-bench-")
    env = dict(display.env, XDG_DATA_HOME=data_home, **env)
    start = time.monotonic()
    proc = subprocess.Popen(argv(data_home), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    dashboard.report("loaded", timeout=60)
    loaded = time.monotonic() - start
    time.sleep(1.0)  # let the processes settle after the load
    pss, uss = memory_kib(harness.process_tree(proc.pid))
    harness.stop_process(proc, grace=10)
    subprocess.run(["rm", "-rf", data_home])
    return loaded * 1000, pss / 1024, uss / 1024


def memory_kib(pids):
    """PSS and USS (private clean and dirty pages) of the processes."""
    pss = uss = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    name, value = line.split()[:2]
                    if name == "Pss:":
                        pss += int(value)
                    elif name in ("Private_Clean:", "Private_Dirty:"):
                        uss += int(value)
        except (OSError, ValueError):
            pass
    return pss, uss


def under_session_bus():
    """Runs this script again under a session bus of its own when it has
    none: a desktop session has one, and without one GTK spends its start-up
    looking for it, which no user sees."""
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") and shutil.which("dbus-run-session"):
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])


def on_four_cores():
    """Four cores for each process tree, the same four for every program, so
    that other work on the machine moves all launches alike."""
    cpus = sorted(os.sched_getaffinity(0))
    if len(cpus) > 4:
        os.sched_setaffinity(0, cpus[-4:])


def start():
    """Sets a launch benchmark up and returns what its command line names,
    BUILD_DIR [RUNS]: the build folder, the runs, and the Morvik to launch."""
    under_session_bus()
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    on_four_cores()
    return build, runs, os.path.join(build, "tests", "e2e", "morvik_e2e")


def main():
    build, runs, morvik = start()
    bare = os.path.join(build, "bench", "bare_window")
    url = f"http://127.0.0.1:{harness.PORT}/"

    display = harness.Display(window_manager=False)
    dashboard = harness.Dashboard("basic")
    unconfined = {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"}
    variants = {
        "morvik": (lambda d: [morvik], {}),
        "bare": (lambda d: [bare, url, os.path.join(d, "com.morvik.app"), "sandbox"], {}),
        "morvik unconfined": (lambda d: [morvik], unconfined),
        "bare unconfined": (lambda d: [bare, url, os.path.join(d, "com.morvik.app")], {}),
    }
    results = {name: [] for name in variants}
    try:
        for _ in range(runs):
            for name, (argv, env) in variants.items():
                results[name].append(measure(display, dashboard, argv, env))
    finally:
        dashboard.close()
        display.close()

    def summary(name):
        return [statistics.median(column) for column in zip(*results[name])]

    print(f"runs: {runs} each, interleaved")
    for suffix in ("", " unconfined"):
        m_time, m_pss, m_uss = summary("morvik" + suffix)
        b_time, b_pss, b_uss = summary("bare" + suffix)
        print(f"web processes {'unconfined' if suffix else 'under bubblewrap'}:")
        print(f"  launch -> load event (median): morvik {m_time:.0f} ms, bare {b_time:.0f} ms, "
              f"ratio {m_time / b_time:.2f}")
        print(f"  PSS of the process tree after load (median): morvik {m_pss:.1f} MiB, "
              f"bare {b_pss:.1f} MiB, ratio {m_pss / b_pss:.2f}")
        print(f"  USS of the process tree after load (median): morvik {m_uss:.1f} MiB, "
              f"bare {b_uss:.1f} MiB, ratio {m_uss / b_uss:.2f}")


if __name__ == "__main__":
    main()
