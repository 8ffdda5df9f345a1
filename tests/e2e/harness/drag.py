"""Drag and drop as a user does it, from a real GTK drag source."""

import subprocess
import time

from .processes import wait_for
from .settings import DRAG_SOURCE


def window_origin(display, window):
    """Where the window's content begins on the screen. (xdotool's geometry
    of a reparented window is off by the frame.)"""
    info = {}
    for line in display.run("xwininfo", "-id", str(window)).splitlines():
        key, _, value = line.strip().partition(":")
        info[key] = value.strip()
    return int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])


def start_drag(test, kind, payload, point):
    """Drags a file or a text from a real GTK drag source to a point of the
    screen with the pointer, as a user would, and holds it there. Returns the
    function that lets go."""
    display = test.display
    # "uris" offers a URI list exactly as given: a list, possibly empty;
    # "offer" a list of target, type and hex bytes, three words each.
    args = [kind, *payload] if kind in ("uris", "offer") else [kind, payload]
    source = subprocess.Popen([DRAG_SOURCE, *args], env=display.env)
    test.addCleanup(source.wait)
    test.addCleanup(source.kill)
    test.drag_sources = getattr(test, "drag_sources", []) + [source]
    wait_for(lambda: display.run("xdotool", "search", "--onlyvisible", "--name",
                                 "^drag source$").strip(), what="the drag source")
    time.sleep(0.3)
    x, y = point
    steps = [("mousemove", "80", "80"), ("mousedown", "1")]
    for i in range(1, 21):
        steps.append(("mousemove", str(80 + (x - 80) * i // 20), str(80 + (y - 80) * i // 20)))
    for step in steps:
        display.run("xdotool", *step)
        time.sleep(0.03)
    # A few moves over the target so that the page sees the drag.
    for dx in (1, 2, 3, 2):
        display.run("xdotool", "mousemove", str(x + dx), str(y))
        time.sleep(0.1)
    return lambda: display.run("xdotool", "mouseup", "1")
