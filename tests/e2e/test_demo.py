"""The demo dashboard (demo/dashboard/) in the real web view: what it shows
must stay what Morvik does."""

from harness import DemoDashboard, E2ETest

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


class Demo(E2ETest):
    dashboard_class = DemoDashboard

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
