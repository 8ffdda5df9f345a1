#!/usr/bin/env python3
"""What Morvik's own page costs while the dashboard cannot be reached.

1. Waiting: the CPU time of Morvik's whole process tree (UI, web and network
   processes) over a stretch of seconds on the "You are offline" page, the
   program started in a network namespace of its own (no network at all),
   beside the same program idle on the loaded test dashboard in the same run.
2. Showing: the time from the moment the dashboard's server resets the
   connection to the first paint of Morvik's page, read from the page's own
   performance entries over WebDriver, for each retry of several processes.

    scripts/bench offline_page BUILD_DIR [SECONDS] [PROCESSES]
"""

import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import harness
import webdriver

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # utime, stime, and the reaped children's cutime, cstime
        total += sum(int(v) for v in fields[11:15])
    return total / TICKS


def idle_cpu(display, argv, seconds, settle, windows=1, ready=None, picture=None):
    """CPU of the process tree as % of one core, for each of `windows`
    consecutive stretches of `seconds`, the first `settle` seconds after start
    (or after `ready` returns); and the number of processes."""
    env = dict(display.env, XDG_DATA_HOME=tempfile.mkdtemp(prefix="morvik-bench-"))
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if ready:
            ready()
        time.sleep(settle)
        if picture:
            display.screenshot(picture)
        shares = []
        for _ in range(windows):
            start = cpu_seconds(harness.process_tree(proc.pid))
            wall = time.monotonic()
            time.sleep(seconds)
            tree = harness.process_tree(proc.pid)
            used = cpu_seconds(tree) - start
            shares.append(used / (time.monotonic() - wall) * 100)
        return shares, len(tree)
    finally:
        harness.stop_process(proc, grace=10)
        shutil.rmtree(env["XDG_DATA_HOME"], True)


class AnsweringServer:
    """Answers every GET with the test dashboard's page, noting when each
    answer was sent."""

    def __init__(self):
        self.times = []
        server = self
        with open(os.path.join(harness.PAGES, "plain.html"), "rb") as f:
            body = f.read()

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)
                self.wfile.flush()
                server.times.append(time.time() * 1000)

        http.server.ThreadingHTTPServer.allow_reuse_address = True
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", harness.PORT), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


PAINT = """const paint = performance.getEntriesByName('first-contentful-paint')[0];
const heading = document.getElementById('heading');
return [performance.timeOrigin, paint ? paint.startTime : null,
        heading ? heading.textContent : null];"""


def show_latencies(display, morvik, processes, server, seconds=9, heading=True):
    """(first page of its process?, ms from the server's event to the page's
    first paint) for each page seen: the reset that failed the load for
    Morvik's page (`heading`), else the answer that the page loaded from."""
    samples = []
    for _ in range(processes):
        driver = webdriver.Driver(display.env, morvik)
        try:
            driver.start()
            seen = set()
            first = True
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                value = driver.run(PAINT)
                if isinstance(value, list) and value[1] is not None and \
                        (value[2] or not heading) and value[0] not in seen:
                    seen.add(value[0])
                    painted = value[0] + value[1]
                    # Morvik's page begins after the reset that failed the
                    # load; a page that loads, before its answer is sent.
                    if heading:
                        events = [t for t in server.times if t <= value[0]][-1:]
                    else:
                        events = [t for t in server.times if value[0] <= t <= painted][:1]
                    if events:
                        samples.append((first, painted - events[0]))
                        first = False
                time.sleep(0.1)
        finally:
            driver.close()
    return samples


def main():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") and shutil.which("dbus-run-session"):
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    processes = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    morvik = os.path.abspath(os.path.join(build, "tests", "e2e", "morvik_e2e"))

    display = harness.Display(window_manager=False)
    try:
        offline, offline_tree = idle_cpu(display, harness.offline([morvik]), seconds, settle=3,
                                         windows=2,
                                         picture=os.path.join(build, "bench-offline-page.png"))
        dashboard = harness.Dashboard("basic")
        try:
            idle, idle_tree = idle_cpu(display, [morvik], seconds, settle=3,
                                       ready=lambda: dashboard.report("loaded", timeout=60))
        finally:
            dashboard.close()
        # Wall-clock ms, as the page's performance.timeOrigin counts.
        resetting = harness.ResettingServer(clock=lambda: time.time() * 1000)
        try:
            latencies = show_latencies(display, morvik, processes, resetting)
        finally:
            resetting.close()
        answering = AnsweringServer()
        try:
            # The same measure for a page that loads: answer sent -> its first
            # paint, a fresh process each time.
            reference = show_latencies(display, morvik, processes, answering, seconds=3,
                                       heading=False)
        finally:
            answering.close()
    finally:
        display.close()

    print(f"CPU of the process tree over {seconds:.0f} s, % of one core:")
    print(f"  offline page, no network ({offline_tree} processes), from 3 s after start: "
          f"{offline[0]:.3f} %; the minute after that: {offline[1]:.3f} %")
    print(f"  dashboard loaded, idle   ({idle_tree} processes): {idle[0]:.3f} %")
    if idle[0] > 0:
        print(f"  ratio offline (first minute) / idle dashboard: {offline[0] / idle[0]:.2f}")
    for label, chosen in (("first page of a process", True), ("later pages", False)):
        values = sorted(v for is_first, v in latencies if is_first == chosen)
        if values:
            print(f"connection reset -> first paint of Morvik's page, {label}, "
                  f"{len(values)} samples: median {statistics.median(values):.1f} ms, "
                  f"min {values[0]:.1f} ms, max {values[-1]:.1f} ms")
    values = sorted(v for is_first, v in reference if is_first)
    if values:
        print(f"answer sent -> first paint of a page that loads, first page of a process, "
              f"{len(values)} samples: median {statistics.median(values):.1f} ms, "
              f"min {values[0]:.1f} ms, max {values[-1]:.1f} ms")
    if not latencies:
        print("no paint timings were read")


if __name__ == "__main__":
    main()
