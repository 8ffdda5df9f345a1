"""The window on a headless Wayland compositor (weston), with no X display."""

import os
import shutil

from harness import E2ETest, Weston


class UnderWayland(E2ETest):
    """The window on a headless Wayland compositor, with no X display."""

    scenario = "bridge"

    def open_display(self):
        if not shutil.which("weston") or not os.environ.get("MORVIK_WESTON_CLOSE"):
            self.skipTest("weston or its close module is missing")
        return Weston()

    def test_the_dashboard_loads_calls_are_refused_and_closing_ends_with_zero(self):
        self.assertNotIn("DISPLAY", self.display.env)
        app = self.launch()
        results = self.dashboard.report("bridge")
        self.assertTrue(results["isCorva"])
        self.assertEqual(results["title"], {"error": "Command plugin:window|title not allowed by ACL"})
        self.assertEqual(results["warnings"], [])
        self.display.close_windows()
        self.assertEqual(app.wait(), 0)
        self.assertEqual(app.stderr(), "")
