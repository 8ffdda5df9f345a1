#!/usr/bin/env python3
"""Makes docs/demo.png, the README's picture of the demo: builds the demo
variant, runs it twice under Xvfb against the demo dashboard (so the visit
counters show that the first run was remembered) and captures the window with
its frame once the page has every answer.

Run by scripts/demo-screenshot [OUTPUT.png], which makes the harness importable."""

import os
import subprocess
import sys
import tempfile

from harness import DemoDashboard, Display, Morvik, window_origin

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

BUILD = os.environ.get("MORVIK_DEMO_BUILD", os.path.join(ROOT, "build-demo"))
PORT = int(os.environ.get("MORVIK_DEMO_PORT", "47600"))


def identifier():
    with open(os.path.join(ROOT, "cmake", "Identity.cmake")) as f:
        for line in f:
            if line.startswith("set(MORVIK_IDENTIFIER "):
                return line.split()[1].rstrip(")")
    raise SystemExit("cmake/Identity.cmake names no identifier")


def build():
    subprocess.run([os.path.join(ROOT, "scripts", "setup-debian"), "check"], check=True)
    subprocess.run(["cmake", "-S", ROOT, "--preset", "demo", "-B", BUILD,
                    f"-DMORVIK_DEMO_PORT={PORT}"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", "morvik_demo"], check=True)
    return os.path.join(BUILD, "morvik_demo")


def frame_of(display, window):
    """The window's rectangle with the window manager's frame around it."""
    x, y = window_origin(display, window)
    width, height = display.geometry(window)
    extents = display.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    left, right, top, bottom = (int(v) for v in extents.split("=", 1)[1].split(","))
    return width + left + right, height + top + bottom, x - left, y - top


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "demo.png")
    binary = build()
    display = Display()
    dashboard = DemoDashboard(port=PORT)
    # The picture shows the data folder that scripts/demo uses in this tree;
    # the runs themselves keep their data in a folder of their own.
    shown_folder = os.path.join(BUILD, "data", identifier())
    dashboard.texts["/data-folder"] = shown_folder
    data_home = tempfile.mkdtemp(prefix="morvik-demo-shot-")
    try:
        for run in (1, 2):
            app = Morvik(display.env, data_home=data_home, binary=binary)
            try:
                while dashboard.report("demo")["dataFolder"] != shown_folder:
                    pass
                window = display.window_of(app.pid)
                if run == 2:
                    whole = display.screenshot(tempfile.mktemp(suffix=".png"))
                    width, height, x, y = frame_of(display, window)
                    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
                    subprocess.run(["convert", whole, "-crop", f"{width}x{height}+{x}+{y}",
                                    "+repage", "-strip", output], check=True)
                    os.remove(whole)
                display.close_window(window)
                if app.wait() != 0:
                    raise SystemExit(f"morvik_demo ended with a failure: {app.stderr()}")
            finally:
                app.discard()
    finally:
        dashboard.close()
        display.close()
        subprocess.run(["rm", "-rf", data_home], check=False)
    print(f"wrote {output}")


if __name__ == "__main__":
    main()
