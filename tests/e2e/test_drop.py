"""File drops never reach the page; text drops do. A real GTK drag source is
dragged onto the window with the pointer, as a user would."""

import tempfile
import time

from harness import DRAG_SOURCE, E2ETest, start_drag, window_origin


class Drops(E2ETest):
    scenario = "drop"

    def setUp(self):
        super().setUp()
        if not DRAG_SOURCE:
            self.skipTest("MORVIK_DRAG_SOURCE is not set")
        self.app = self.launch()
        self.dashboard.report("loaded")
        self.window = self.display.window_of(self.app.pid)
        self.origin = window_origin(self.display, self.window)

    def drag(self, kind, payload, target):
        return start_drag(self, kind, payload,
                          (self.origin[0] + target[0], self.origin[1] + target[1]))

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
