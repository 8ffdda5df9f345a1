#!/usr/bin/env python3
"""Launch time and memory of Morvik beside other programs that show one page
in a window: the bare WebKitGTK window built in this tree, surf, GNOME Web's
web-app mode and Chromium's --app mode (scripts/setup-debian bench installs them).

Every program loads the same loopback test dashboard under Xvfb, round by
round in a rotating order, each from a profile of its own that an unmeasured
first launch has made: a program the user has started before. For each launch
it measures the time from process start to the page's load event (the page
reports it to the harness) and to the page's first pixels on the X screen
(the dashboard's header, read from the root window), then, one second
later, the memory of the whole
process tree (UI, web, network, GPU and helper processes): PSS, and its
private part (USS). For the WebKitGTK programs it also says whether the page
was composited through GL, from the threads of their web processes; Chromium
always composites, on the GPU or in software.

    bench/peers.py BUILD_DIR [RUNS]

Nothing reaches the network: the page is on loopback, GNOME Web's ad-block
filter downloads and safe-browsing updates are switched off in its profile,
and Chromium runs with the switches that stop its background requests.
"""

import collections
import datetime
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import harness
from launch_marks import FirstPixels
from launch_memory import memory_kib

WIDTH, HEIGHT = 1200, 800

# Chromium's switches that keep it off the network (background requests,
# component and safe-browsing updates, metrics, sync) and skip its first-run
# dialogs; --password-store=basic keeps it from asking for a keyring.
CHROMIUM_QUIET = [
    "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-default-apps",
    "--disable-domain-reliability", "--disable-client-side-phishing-detection",
    "--disable-breakpad", "--metrics-recording-only", "--no-pings", "--password-store=basic",
    "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication",
]


class Program:
    """One program under measurement, with its profile folder."""

    def __init__(self, name, root, argv, env=None, prepare=None, available=True, note=""):
        self.name = name
        self.folder = os.path.join(root, hashlib.sha1(name.encode()).hexdigest()[:12])
        self.home = os.path.join(self.folder, "home")
        self.argv = argv
        self.extra_env = env or {}
        self.prepare = prepare
        self.available = available
        self.note = note
        self.results = []
        self.tmp = None

    def env(self, display):
        env = dict(display.env, HOME=self.home,
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   TMPDIR=self.tmp)
        env.update(self.extra_env)
        return env

    def set_up(self):
        for sub in (".local/share", ".config", ".cache"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        # A short path: Chromium's singleton socket lives in it.
        self.tmp = tempfile.mkdtemp(prefix="t")
        if self.prepare:
            self.prepare(self)


def epiphany_profile(url):
    """GNOME Web's web-app profile, as its "Install as Web Application" makes
    one: a folder named for the application id, marked by an .app file and
    the profile migration it is at, with a desktop file; and its settings
    (no ad-block filter downloads, no safe-browsing updates, the window at
    the size the others have) in a keyfile of its own."""
    def prepare(program):
        app_id = "org.gnome.Epiphany.WebApp_" + hashlib.sha1(url.encode()).hexdigest()
        profile = os.path.join(program.home, ".local", "share", app_id)
        os.makedirs(profile, exist_ok=True)
        open(os.path.join(profile, ".app"), "w").close()
        # Epiphany 43's last profile migration; without it every launch runs
        # the migrator first.
        with open(os.path.join(profile, ".migrated"), "w") as f:
            f.write("37")
        with open(os.path.join(profile, app_id + ".desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nName=Morvik test dashboard\nType=Application\n"
                    f"Exec=epiphany --application-mode --profile={profile} {url}\n"
                    f"StartupWMClass={app_id}\n")
        settings = os.path.join(program.home, ".config", "glib-2.0", "settings")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "keyfile"), "w") as f:
            for path in ("org/gnome/epiphany/web", f"org/gnome/epiphany/web-apps/{app_id}/web"):
                f.write(f"[{path}]\nenable-adblock=false\nenable-safe-browsing=false\n\n")
            f.write(f"[org/gnome/epiphany/web-apps/{app_id}/state]\n"
                    f"window-size=({WIDTH}, {HEIGHT})\n")
        program.argv = ["epiphany-browser", "--application-mode", f"--profile={profile}", url]
    return prepare


def programs(build, root, url):
    morvik = os.path.join(build, "tests", "e2e", "morvik_e2e")
    composited = os.path.join(build, "tests", "e2e", "morvik_e2e_compositing_webkit_default")
    bare = os.path.join(build, "bench", "bare_window")
    chromium = ["chromium", f"--app={url}", f"--window-size={WIDTH},{HEIGHT}", *CHROMIUM_QUIET]
    if os.geteuid() == 0:
        chromium.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    found = []

    def add(name, argv, **kw):
        found.append(Program(name, root, argv, **kw))

    add("Morvik", [morvik], available=os.path.exists(morvik))
    add("Morvik, compositing kept (WebKit's default)", [composited],
        available=os.path.exists(composited), note="the build that skips the decision")
    add("bare WebKitGTK window", None, available=os.path.exists(bare),
        prepare=lambda p: setattr(p, "argv", [bare, url, os.path.join(
            p.home, ".local", "share", "com.morvik.app"), "sandbox"]))
    add("surf", ["surf", url], available=bool(shutil.which("surf")),
        note="its own 800 x 600 window; it has no size switch")
    add("GNOME Web, web-app mode", None, available=bool(shutil.which("epiphany-browser")),
        env={"GSETTINGS_BACKEND": "keyfile"}, prepare=epiphany_profile(url))
    for name, extra in (("Chromium --app", []), ("Chromium --app --disable-gpu",
                                                 ["--disable-gpu"])):
        add(name, None, available=bool(shutil.which("chromium")),
            prepare=lambda p, extra=extra: setattr(
                p, "argv", [*chromium, f"--user-data-dir={os.path.join(p.folder, 'chromium')}",
                            *extra]))
    return found


def thread_names(pids):
    names = collections.Counter()
    for pid in pids:
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/comm") as f:
                    names[f.read().strip()] += 1
        except OSError:
            pass
    return names


def composited(pids):
    """Whether WebKit composites the page through GL: its web processes run
    ThreadedCompositor threads (the kernel keeps a thread name's last 15
    characters). None for a program without WebKit web processes."""
    web = [p for p in pids if harness.process_names(p)[:1] == ["WebKitWebProces"]]
    if not web:
        return None
    return any("Compositor" in name for name in thread_names(web))


def end(proc, pids):
    """Ends the program and waits until every process of its tree is gone."""
    harness.stop_process(proc, grace=10)
    deadline = time.monotonic() + 10
    left = pids
    while left and time.monotonic() < deadline:
        left = [p for p in left if os.path.exists(f"/proc/{p}")]
        time.sleep(0.05)
    for pid in left:
        try:
            os.kill(pid, 9)
        except OSError:
            pass


def launch(program, display, dashboard, pixels):
    dashboard.drain()
    pixels.start()
    start = time.monotonic()
    proc = subprocess.Popen(program.argv, env=program.env(display), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        try:
            dashboard.report("loaded", timeout=60)
        except AssertionError as error:
            raise AssertionError(f"{program.name}: {error}") from None
        loaded = time.monotonic() - start
        shown = pixels.wait(30)
        first_pixels = (shown - start) * 1000 if shown else float("nan")
        time.sleep(1.0)  # let the processes settle after the load
        pids = harness.process_tree(proc.pid)
        pss, uss = memory_kib(pids)
        return loaded * 1000, pss / 1024, uss / 1024, composited(pids), first_pixels
    finally:
        pixels.stop()
        end(proc, harness.process_tree(proc.pid))


def dashboard_port(build):
    """The loopback port the build's test programs load their page from."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("MORVIK_E2E_PORT:"):
                return int(line.split("=", 1)[1])
    raise SystemExit(f"{build} is not a configured build tree")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    # Four cores for each process tree, the same four for every program, so
    # that other work on the machine moves all launches alike.
    cpus = sorted(os.sched_getaffinity(0))
    if len(cpus) > 4:
        os.sched_setaffinity(0, cpus[-4:])
    root = tempfile.mkdtemp(prefix="morvik-peers-")
    display = harness.Display(window_manager=False)
    dashboard = harness.Dashboard("basic", port=dashboard_port(build))
    pixels = FirstPixels(display.env["DISPLAY"])
    everyone = programs(build, root, dashboard.url)
    present = [p for p in everyone if p.available]
    try:
        for program in present:
            program.set_up()
            launch(program, display, dashboard, pixels)  # makes the profile; not counted
        for round_ in range(runs):
            shift = round_ % len(present)
            for program in present[shift:] + present[:shift]:
                program.results.append(launch(program, display, dashboard, pixels))
    finally:
        pixels.close()
        dashboard.close()
        display.close()
        shutil.rmtree(root, True)
        for program in present:
            if program.tmp:
                shutil.rmtree(program.tmp, True)

    print(f"{datetime.date.today()}: {runs} launches each, interleaved, under Xvfb, "
          f"on {len(os.sched_getaffinity(0))} of {os.cpu_count()} cores")
    for program in everyone:
        if not program.available:
            print(f"  {program.name}: not installed (scripts/setup-debian bench), left out")
    morvik = next((p for p in present if p.name == "Morvik"), None)
    m_launch = statistics.median(r[0] for r in morvik.results) if morvik else None
    m_pss = statistics.median(r[1] for r in morvik.results) if morvik else None
    m_pixels = statistics.median(r[4] for r in morvik.results) if morvik else None
    print()
    print("| program | composited through GL | launch -> load event | launch -> first pixels "
          "| PSS of the tree | USS of the tree | Morvik / it, load event "
          "| Morvik / it, first pixels | Morvik / it, PSS |")
    print("|---|---|---|---|---|---|---|---|---|")
    for program in present:
        launch_ms, pss, uss = (statistics.median(r[i] for r in program.results) for i in range(3))
        pixels_ms = statistics.median(r[4] for r in program.results)
        modes = {r[3] for r in program.results}
        mode = {frozenset([True]): "yes", frozenset([False]): "no",
                frozenset([None]): "its own"}.get(frozenset(modes), "varied")
        name = program.name + (f" ({program.note})" if program.note else "")
        ratios = (f"{m_launch / launch_ms:.2f} | {m_pixels / pixels_ms:.2f} | {m_pss / pss:.2f}"
                  if morvik else "- | - | -")
        print(f"| {name} | {mode} | {launch_ms:.0f} ms | {pixels_ms:.0f} ms | {pss:.1f} MiB "
              f"| {uss:.1f} MiB | {ratios} |")
    print()
    print("medians; ratios below 1 mean Morvik is faster or smaller; first pixels: the "
          "dashboard's header on the X screen")


if __name__ == "__main__":
    main()
