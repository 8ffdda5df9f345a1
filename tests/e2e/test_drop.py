"""File drops never reach the page; text drops do. A real GTK drag source is
dragged onto the window with the pointer, as a user would."""

import os
import shutil
import tempfile
import time
import urllib.parse

from harness import DRAG_SOURCE, PORT, E2ETest, start_drag, wait_for, window_origin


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

    def ended(self):
        """How the page saw the drag over its drop zone end: a drop, or a
        dragleave when the drop was kept from it."""
        return self.dashboard.report("ended", timeout=15)

    def test_a_uri_list_with_any_file_never_reaches_the_page(self):
        folder = tempfile.mkdtemp(prefix="morvik-drop-")
        self.addCleanup(shutil.rmtree, folder, True)
        plain = os.path.join(folder, "plain.txt")
        odd = os.path.join(folder.encode(), "caf\xc3\xa9 \xff\xfe.txt".encode("latin-1"))
        for path in (plain, odd):
            with open(path, "wb") as f:
                f.write(b"a file")
        plain_uri = "file://" + urllib.parse.quote(plain)
        odd_uri = "file://" + urllib.parse.quote(odd)  # bytes, not UTF-8: %C3%A9%20%FF%FE
        self.assertIn("%FF%FE", odd_uri)
        link = f"http://127.0.0.1:{PORT}/plain"
        other = "https://example.invalid/a?b=c"
        # (name, the list offered, whether the page may get the drop)
        cases = [
            ("files only", [plain_uri, odd_uri], False),
            ("links only", [link, other], True),
            ("mixed, link first", [link, plain_uri], False),
            ("mixed, file first", [plain_uri, other], False),
            ("one file in capitals", ["FILE://" + urllib.parse.quote(plain)], False),
            ("percent escapes and non-UTF-8 bytes", [odd_uri], False),
            ("a file URI with no readable path", ["file:///a%2Fb%00"], False),
            ("empty list", [], True),
        ]
        for name, uris, reaches in cases:
            with self.subTest(name):
                before = self.dashboard.report("drag")["dragenter"]
                self.dashboard.drain()
                release = self.drag("uris", uris, (600, 200))
                try:
                    self.latest(lambda s: s["dragenter"] > before and s["dragover"] > 0)
                    release()
                    ended = self.ended()
                finally:
                    self.display.run("xdotool", "mouseup", "1")
                    self.drag_sources[-1].kill()
                    self.drag_sources[-1].wait()
                    wait_for(lambda: not self.display.run("xdotool", "search", "--onlyvisible",
                                                          "--name", "^drag source$").strip(),
                             what="the drag source to go")
                if reaches:
                    self.assertEqual(ended["how"], "drop", ended)
                    self.assertEqual(ended["files"], [])
                    self.assertEqual(ended["uris"].split(), uris)
                else:
                    self.assertEqual(ended["how"], "dragleave", ended)
        self.assertTrue(self.app.running())

    def test_a_dropped_file_is_seen_entering_but_never_dropped(self):
        path = tempfile.mktemp(prefix="morvik-drop-", suffix=".txt")
        with open(path, "w") as f:
            f.write("a file")
        self.addCleanup(os.remove, path)
        release = self.drag("file", path, (600, 200))
        self.latest(lambda s: s["dragenter"] > 0 and s["dragover"] > 0)
        release()
        # The page sees the drag leave instead of a drop.
        self.assertEqual(self.ended()["how"], "dragleave")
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
