"""File drops never reach the page; text drops do. A real GTK drag source is
dragged onto the window with the pointer, as a user would."""

import os
import subprocess
import tempfile
import time

from harness import E2ETest, wait_for

DRAG_SOURCE = os.environ.get("MORVIK_DRAG_SOURCE", "")


class Drops(E2ETest):
    scenario = "drop"

    def setUp(self):
        super().setUp()
        if not DRAG_SOURCE:
            self.skipTest("MORVIK_DRAG_SOURCE is not set")
        self.app = self.launch()
        self.dashboard.report("loaded")
        self.window = self.display.window_of(self.app.pid)
        out = self.display.run("xdotool", "getwindowgeometry", "--shell", str(self.window))
        geometry = dict(line.split("=", 1) for line in out.split())
        self.origin = int(geometry["X"]), int(geometry["Y"])

    def drag(self, kind, payload, target):
        source = subprocess.Popen([DRAG_SOURCE, kind, payload], env=self.display.env)
        self.addCleanup(source.kill)
        wait_for(lambda: self.display.run("xdotool", "search", "--onlyvisible", "--name",
                                          "^drag source$").strip(), what="the drag source")
        time.sleep(0.3)
        x, y = self.origin[0] + target[0], self.origin[1] + target[1]
        steps = [("mousemove", "80", "80"), ("mousedown", "1")]
        for i in range(1, 21):
            steps.append(("mousemove", str(80 + (x - 80) * i // 20), str(80 + (y - 80) * i // 20)))
        for step in steps:
            self.display.run("xdotool", *step)
            time.sleep(0.03)
        # A few moves over the target so that the page sees the drag.
        for dx in (1, 2, 3, 2):
            self.display.run("xdotool", "mousemove", str(x + dx), str(y))
            time.sleep(0.1)
        return lambda: self.display.run("xdotool", "mouseup", "1")

    def latest(self, predicate, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            state = self.dashboard.report("drag", timeout=deadline - time.monotonic())
            if predicate(state):
                return state
        raise AssertionError("the page never reported the expected drag state")

    def test_a_dropped_file_is_seen_entering_but_never_dropped(self):
        path = tempfile.mktemp(prefix="morvik-drop-", suffix=".txt")
        with open(path, "w") as f:
            f.write("a file")
        release = self.drag("file", path, (600, 200))
        self.latest(lambda s: s["dragenter"] > 0 and s["dragover"] > 0)
        release()
        time.sleep(1.0)  # time for a drop event to arrive, were it to come
        self.dashboard.drain()
        state = self.latest(lambda s: True)
        self.assertEqual(state["drop"], 0)
        self.assertTrue(self.app.running())

    def test_dropped_text_lands_in_a_text_field(self):
        release = self.drag("text", "dropped text", (600, 600))
        time.sleep(0.3)
        release()
        state = self.latest(lambda s: s["text"] != "")
        self.assertEqual(state["text"], "dropped text")
