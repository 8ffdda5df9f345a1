#!/usr/bin/env python3
"""How fast a large download from loopback completes in Morvik, beside the
same download in a bare WebKitGTK window (WebKit's own handling: straight
into the download folder).

Both programs load the same page from the loopback test dashboard under
Xvfb, interleaved run by run; a click on its link (a real pointer click, so
that Morvik saves without asking) starts a download of SIZE_MB, served from
memory. The time runs from the click to the moment the complete file has its
final name in the download folder, with nothing temporary left beside it.

    bench/download_speed.py BUILD_DIR [RUNS] [SIZE_MB]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import harness

CHUNK = b"\x5a" * (1 << 20)
PAGE = b"""<!doctype html><html><head><meta charset="utf-8"><title>download</title>
<script src="/report.js"></script></head>
<body style="margin:0"><a href="/big.bin" style="display:block;height:300px;font:40px sans-serif">
download</a><script>addEventListener('load', () => report('loaded'));</script></body></html>"""


def serve(dashboard, size_mb):
    def page(handler, query):
        handler.send_response(200)
        handler.send_header("Content-Type", "text/html; charset=utf-8")
        handler.send_header("Content-Length", str(len(PAGE)))
        handler.end_headers()
        handler.wfile.write(PAGE)

    def big(handler, query):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Length", str(size_mb * len(CHUNK)))
        handler.send_header("Content-Disposition", 'attachment; filename="big.bin"')
        handler.end_headers()
        try:
            for _ in range(size_mb):
                handler.wfile.write(CHUNK)
        except OSError:
            pass

    dashboard.routes["/"] = page
    dashboard.routes["/big.bin"] = big


def measure(display, dashboard, argv, size):
    home = tempfile.mkdtemp(prefix="morvik-bench-home-")
    downloads = os.path.join(home, "Downloads")
    os.makedirs(downloads)
    config = os.path.join(home, ".config")
    os.makedirs(config)
    with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    env = dict(display.env, HOME=home, XDG_CONFIG_HOME=config,
               XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    proc = subprocess.Popen(argv(home), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        dashboard.report("loaded", timeout=60)
        window = display.window_of(proc.pid, timeout=60)
        time.sleep(0.5)  # the first frame
        target = os.path.join(downloads, "big.bin")
        start = time.monotonic()
        display.run("xdotool", "mousemove", "--window", str(window), "100", "100", "click", "1")
        while True:
            names = os.listdir(downloads)
            if names == ["big.bin"] and os.path.getsize(target) == size:
                break
            if time.monotonic() - start > 300:
                raise RuntimeError(f"no complete download, only {names}")
            time.sleep(0.005)
        return time.monotonic() - start
    finally:
        proc.terminate()
        proc.wait(10)
        shutil.rmtree(home, True)


def main():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") and shutil.which("dbus-run-session"):
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    size_mb = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    size = size_mb * len(CHUNK)
    cpus = sorted(os.sched_getaffinity(0))
    if len(cpus) > 4:
        os.sched_setaffinity(0, cpus[-4:])
    morvik = os.path.join(build, "tests", "e2e", "morvik_e2e")
    bare = os.path.join(build, "bench", "bare_window")
    url = f"http://127.0.0.1:{harness.PORT}/"

    display = harness.Display(window_manager=False)
    dashboard = harness.Dashboard("basic")
    serve(dashboard, size_mb)
    variants = {
        "morvik": lambda home: [morvik],
        "bare": lambda home: [bare, url, os.path.join(home, "data"), "sandbox"],
    }
    results = {name: [] for name in variants}
    try:
        for _ in range(runs):
            for name, argv in variants.items():
                results[name].append(measure(display, dashboard, argv, size))
    finally:
        dashboard.close()
        display.close()

    morvik_s = statistics.median(results["morvik"])
    bare_s = statistics.median(results["bare"])
    print(f"runs: {runs} each, interleaved; {size_mb} MiB from loopback, click to complete file")
    for name in variants:
        print(f"  {name}: " + ", ".join(f"{t:.2f} s" for t in results[name]))
    print(f"  median: morvik {morvik_s:.2f} s ({size_mb / morvik_s:.0f} MiB/s), "
          f"bare {bare_s:.2f} s ({size_mb / bare_s:.0f} MiB/s); "
          f"speed ratio morvik/bare {bare_s / morvik_s:.2f}")


if __name__ == "__main__":
    main()
