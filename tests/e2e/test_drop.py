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

    def drop(self, kind, payload, target, entered, ended):
        """Drags onto `target`, waits until the page has seen the drag
        (`entered`), lets go, and returns how the page saw it end (`ended`);
        the drag source is gone afterwards."""
        release = self.drag(kind, payload, target)
        try:
            entered()
            release()
            return ended()
        finally:
            self.display.run("xdotool", "mouseup", "1")
            self.drag_sources[-1].kill()
            self.drag_sources[-1].wait()
            wait_for(lambda: not self.display.run("xdotool", "search", "--onlyvisible",
                                                  "--name", "^drag source$").strip(),
                     what="the drag source to go")

    def into_zone(self, kind, payload):
        before = self.dashboard.report("drag")["dragenter"]
        self.dashboard.drain()
        return self.drop(kind, payload, (600, 200),
                         lambda: self.latest(lambda s: s["dragenter"] > before and
                                             s["dragover"] > 0),
                         self.ended)

    def onto_bare_area(self, kind, payload):
        """Over the area where the page cancels nothing: WebKit's own handling."""
        def ended():
            while True:
                report = self.dashboard.report("bare", timeout=15)
                if report["how"] != "dragenter":
                    return report

        self.dashboard.drain()
        return self.drop(kind, payload, (1000, 600),
                         lambda: self.dashboard.report("bare", timeout=15), ended)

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
                ended = self.into_zone("uris", uris)
                if reaches:
                    self.assertEqual(ended["how"], "drop", ended)
                    self.assertEqual(ended["files"], [])
                    self.assertEqual(ended["uris"].split(), uris)
                else:
                    self.assertEqual(ended["how"], "dragleave", ended)
        self.assertTrue(self.app.running())

    def test_every_target_that_can_carry_a_file_is_read_as_webkit_reads_it(self):
        folder = tempfile.mkdtemp(prefix="morvik-drop-")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, "secret.txt")
        with open(path, "w") as f:
            f.write("not for the page\n")
        file_uri = "file://" + urllib.parse.quote(path)
        link = f"http://127.0.0.1:{PORT}/plain"

        def moz(text):  # Firefox's own target: UTF-16 with a byte-order mark
            return b"\xff\xfe" + text.encode("utf-16-le")

        def offer(*targets):  # (target, type, bytes) each, as the drag source takes them
            return [word for target, kind, data in targets for word in (target, kind, data.hex())]

        links = ("text/uri-list", "text/uri-list", f"{link}\r\n".encode())
        # (name, the targets offered, whether the page may get the drop)
        cases = [
            ("a URI list typed text/plain",
             offer(("text/uri-list", "text/plain", f"{file_uri}\r\n".encode())), False),
            ("links, and _NETSCAPE_URL naming a file",
             offer(links, ("_NETSCAPE_URL", "_NETSCAPE_URL", f"{file_uri}\nsecret.txt".encode())),
             False),
            ("a NUL before the file's line",
             offer(("text/uri-list", "text/uri-list", f"{link}\r\n\0{file_uri}\r\n".encode())),
             False),
            ("a NUL inside a line",
             offer(("text/uri-list", "text/uri-list", f"{link}\0{file_uri}\r\n".encode())), False),
            ("a CR inside a line",
             offer(("text/uri-list", "text/uri-list", f"{link}\r{file_uri}\r\n".encode())), False),
            ("links, and text/x-moz-url naming a file",
             offer(links, ("text/x-moz-url", "text/x-moz-url", moz(f"{file_uri}\nsecret.txt"))),
             False),
            ("links in every target",
             offer(links, ("_NETSCAPE_URL", "_NETSCAPE_URL", f"{link}\nplain".encode()),
                   ("text/x-moz-url", "text/x-moz-url", moz(f"{link}\nplain"))), True),
        ]
        page = self.dashboard.report("drag")["page"]
        for name, targets, reaches in cases:
            with self.subTest(name):
                ended = self.into_zone("offer", targets)
                if reaches:
                    self.assertEqual(ended["how"], "drop", ended)
                    self.assertEqual(ended["files"], [])
                    self.assertEqual(ended["uris"].split(), [link])
                else:
                    self.assertEqual(ended["how"], "dragleave", ended)
        # Where the page cancels nothing, WebKit would open a dropped address
        # itself: the drop is taken there too, and the window stays on the page.
        for name, targets, _ in cases[:2]:
            with self.subTest(f"{name}, where the page cancels nothing"):
                self.assertEqual(self.onto_bare_area("offer", targets)["how"], "dragleave")
        self.dashboard.drain()
        self.assertEqual(self.latest(lambda s: True)["page"], page)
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
