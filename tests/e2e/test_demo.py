"""The demo dashboard (demo/dashboard/) in the real web view: what it shows
must stay what Morvik does."""

import os
import shutil
import tempfile
import time

from harness import DRAG_SOURCE, DemoDashboard, E2ETest, start_drag, window_origin

ACL = "Command {} not allowed by ACL"

# What the demo's list shows, row by row: the key it calls and the refusal.
EXPECTED_CALLS = [
    ("plugin:window|set_title", ACL.format("plugin:window|set_title")),
    ("plugin:window|title", ACL.format("plugin:window|title")),
    ("plugin:app|version", ACL.format("plugin:app|version")),
    ("plugin:event|listen", ACL.format("plugin:event|listen")),
    ("plugin:webview|get_all_webviews", ACL.format("plugin:webview|get_all_webviews")),
    ("greet", "Command greet not found"),
]


class DemoTest(E2ETest):
    dashboard_class = DemoDashboard

    def shown_until(self, predicate, timeout=15.0):
        """The first report of the page that satisfies the predicate."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shown = self.dashboard.report("demo", timeout=max(deadline - time.monotonic(), 0.1))
            if predicate(shown):
                return shown
        raise AssertionError("the demo never showed the expected state")


class Demo(DemoTest):
    def run_once(self, data_home=None):
        app = self.launch(data_home=data_home)
        shown = self.dashboard.report("demo")
        window = self.display.window_of(app.pid)
        title = self.display.title(window)
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)
        self.assertEqual(app.stderr(), "")
        return app, shown, title

    def test_the_demo_lists_each_refusal_with_the_system_text(self):
        _, shown, title = self.run_once()
        self.assertEqual(shown["isCorva"], "window.isCorva = true")
        self.assertEqual(len(shown["calls"]), len(EXPECTED_CALLS), shown["calls"])
        for row, (key, text) in zip(shown["calls"], EXPECTED_CALLS):
            with self.subTest(key=key):
                self.assertEqual(row, {"key": key, "state": "refused", "answer": text})
        # The page asked to rename the window, and has a title of its own.
        self.assertEqual(shown["title"], "Morvik demo dashboard")
        self.assertEqual(title, "Morvik")

    def test_the_visit_counters_go_up_across_runs(self):
        first, shown, _ = self.run_once()
        self.assertEqual((shown["cookieVisits"], shown["storageVisits"]), ("1", "1"))
        _, shown, _ = self.run_once(data_home=first.data_home)
        self.assertEqual((shown["cookieVisits"], shown["storageVisits"]), ("2", "2"))

    def test_the_page_shows_the_data_folder_its_server_names(self):
        data_home = tempfile.mkdtemp(prefix="morvik-demo-data-")
        self.addCleanup(shutil.rmtree, data_home, True)
        folder = os.path.join(data_home, "com.morvik.app")
        self.dashboard.texts["/data-folder"] = folder
        self.launch(data_home=data_home)
        self.assertEqual(self.shown_until(lambda s: s["dataFolder"] == folder)["dataFolder"],
                         folder)
        self.assertTrue(os.path.isdir(folder))

    def test_a_server_that_names_no_folder_is_shown_as_such(self):
        self.launch()
        shown = self.shown_until(lambda s: "server" in s["dataFolder"] and "names" not in s["dataFolder"])
        self.assertEqual(shown["dataFolder"], "not named by this server")

    def click(self, target):
        """Clicks the centre of an element of the page; returns the window."""
        app = self.launch()
        shown = self.dashboard.report("demo")
        window = self.display.window_of(app.pid)
        x, y = window_origin(self.display, window)
        dx, dy = shown["at"][target]
        self.display.run("xdotool", "mousemove", str(x + dx), str(y + dy), "click", "1")
        return window

    def test_a_click_on_open_a_window_opens_none(self):
        window = self.click("openWindow")
        shown = self.shown_until(lambda s: "gave" in s["openResult"])
        self.assertEqual(shown["openResult"], "window.open() gave null: no window")
        self.assertEqual(self.display.windows(), [window])

    def test_a_press_on_the_drag_handle_lists_the_refused_move(self):
        self.click("handle")
        shown = self.shown_until(lambda s: len(s["calls"]) > len(EXPECTED_CALLS))
        key = "plugin:window|start_dragging"
        self.assertEqual(shown["calls"][len(EXPECTED_CALLS):],
                         [{"key": key, "state": "refused", "answer": ACL.format(key)}])


class DemoDrops(DemoTest):
    def setUp(self):
        super().setUp()
        if not DRAG_SOURCE:
            self.skipTest("MORVIK_DRAG_SOURCE is not set")
        self.app = self.launch()
        shown = self.dashboard.report("demo")
        x, y = window_origin(self.display, self.display.window_of(self.app.pid))
        dx, dy = shown["at"]["dropZone"]
        self.zone = (x + dx, y + dy)

    def test_a_dropped_file_is_shown_as_never_arriving(self):
        path = tempfile.mktemp(prefix="morvik-demo-drop-", suffix=".txt")
        with open(path, "w") as f:
            f.write("a file")
        self.addCleanup(lambda: os.path.exists(path) and os.remove(path))
        release = start_drag(self, "file", path, self.zone)
        self.shown_until(lambda s: s["dropZone"] == "over")
        release()
        shown = self.shown_until(lambda s: s["dropLog"])
        self.assertEqual(shown["dropLog"], [
            "A file came over the zone and went without a drop: the page never got it."])
        self.assertTrue(self.app.running())

    def test_dropped_text_is_shown(self):
        release = start_drag(self, "text", "dropped <b>text</b>", self.zone)
        self.shown_until(lambda s: s["dropZone"] == "over")
        release()
        shown = self.shown_until(lambda s: s["dropLog"])
        self.assertEqual(shown["dropLog"], ["Text dropped: “dropped <b>text</b>”"])
