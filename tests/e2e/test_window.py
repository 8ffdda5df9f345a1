"""The main window, its persistence and how it ends, in a real WebKitGTK
web view under Xvfb."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import E2ETest, Morvik, MORVIK, process_names, wait_for


class MainWindow(E2ETest):
    def test_window_shows_the_dashboard_with_title_size_and_icon(self):
        app = self.launch()
        loaded = self.dashboard.report("loaded")
        self.assertEqual(loaded["title"], "Morvik test dashboard")
        self.assertTrue(loaded["isCorva"])
        window = self.display.window_of(app.pid)
        self.assertEqual(self.display.title(window), "Morvik")
        self.assertEqual(self.display.geometry(window), (1200, 800))
        self.assertTrue(self.display.has_icon(window))
        # The first frame reaches the X server a little after the load event.
        shot = self.artifact("main-window.png")
        wait_for(lambda: os.path.getsize(self.display.screenshot(shot)) > 20_000, timeout=15,
                 step=0.2, what="the dashboard to be painted")

    def test_closing_the_window_ends_with_status_zero_and_nothing_on_stderr(self):
        app = self.launch()
        self.dashboard.report("loaded")
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)
        self.assertEqual(app.stderr(), "")

    def test_two_starts_run_side_by_side(self):
        first = self.launch()
        second = self.launch()
        self.dashboard.report("loaded")
        self.dashboard.report("loaded")
        a, b = self.display.window_of(first.pid), self.display.window_of(second.pid)
        self.assertNotEqual(a, b)
        self.display.close_window(a)
        self.assertEqual(first.wait(), 0)
        self.assertTrue(second.running())
        self.display.close_window(b)
        self.assertEqual(second.wait(), 0)

    def test_arguments_change_nothing(self):
        app = self.launch(args=("--help", "--version", "https://example.invalid/"))
        self.assertEqual(self.dashboard.report("loaded")["title"], "Morvik test dashboard")
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)


class Persistence(E2ETest):
    scenario = "cookie"

    def test_data_folder_and_cookies_persist_across_restarts(self):
        data_home = tempfile.mkdtemp(prefix="morvik-persist-")
        self.addCleanup(shutil.rmtree, data_home, True)
        first = self.launch(data_home=data_home)
        self.assertEqual(self.dashboard.report("cookie")["cookie"], "")
        folder = os.path.join(data_home, "com.morvik.app")
        self.assertTrue(os.path.isdir(folder))
        wait_for(lambda: os.path.exists(os.path.join(folder, "cookies")), what="the cookie file")
        self.display.close_window(self.display.window_of(first.pid))
        self.assertEqual(first.wait(), 0)

        second = self.launch(data_home=data_home)
        self.assertIn("visit=1", self.dashboard.report("cookie")["cookie"])
        self.assertIn("visit=1", self.dashboard.requests[-1][1] + self._all_cookies())
        self.display.close_window(self.display.window_of(second.pid))
        self.assertEqual(second.wait(), 0)

    def _all_cookies(self):
        return " ".join(cookie for _, cookie in self.dashboard.requests)


class PageClosesAndOpens(E2ETest):
    scenario = "close_open"

    def ticks(self):
        return sum(1 for path, _ in self.dashboard.requests if path == "/flag/close")

    def page_coloured(self, window):
        """How many of the window's pixels have the page's red background."""
        _, _, rgb = self.display.pixels(window)
        return sum(1 for i in range(0, len(rgb) - 2, 3)
                   if rgb[i] > 160 and rgb[i + 1] < 90 and rgb[i + 2] < 110)

    def test_window_open_opens_nothing_and_window_close_leaves_an_empty_window(self):
        app = self.launch()
        opened = self.dashboard.report("opened")
        self.assertFalse(opened["gotWindow"])
        window = self.display.window_of(app.pid)
        wait_for(lambda: self.page_coloured(window) > 100_000, step=0.2,
                 what="the page to be painted")
        self.dashboard.flags.add("close")
        self.dashboard.report("closing")
        # The web view goes, and its web process with it: the page can send
        # nothing more. The window stays mapped, with nothing of the page in it.
        wait_for(lambda: "WebKitWebProces" not in process_names(app.pid),
                 what="the page's web process to end")
        ticks = self.ticks()
        self.assertEqual(len(self.display.windows()), 1)
        self.assertTrue(self.display.viewable(window))
        self.assertEqual(self.page_coloured(window), 0)
        self.display.screenshot(self.artifact("after-window-close.png"))
        self.assertTrue(app.running())
        self.assertEqual(self.ticks(), ticks)
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)
        # What WebKit's sandboxed web process says on its way out (it has no
        # program name, so GLib calls it "process") is WebKit's own; Morvik
        # itself says nothing.
        said = [line for line in app.stderr().splitlines()
                if line.strip() and not line.startswith("(process:")]
        self.assertEqual(said, [])


class ExtraButtons(E2ETest):
    scenario = "buttons"

    def events_until(self, count):
        """The page's list of button events once it holds `count` of them."""
        while True:
            events = self.dashboard.report("buttons", timeout=15)["events"]
            if len(events) >= count:
                return [tuple(event) for event in events]

    def test_back_and_forward_buttons_reach_the_page_with_their_click_count(self):
        app = self.launch()
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        self.display.run("xdotool", "mousemove", "--window", str(window), "400", "300")
        cases = [
            # (xdotool arguments, what the page sees: type, button, buttons, detail)
            (["click", "8"], [("mousedown", 3, 8, 1), ("mouseup", 3, 0, 1)]),
            (["click", "--repeat", "2", "--delay", "60", "9"],
             [("mousedown", 4, 16, 1), ("mouseup", 4, 0, 1),
              ("mousedown", 4, 16, 2), ("mouseup", 4, 0, 2)]),
            (["click", "--repeat", "3", "--delay", "60", "8"],
             [("mousedown", 3, 8, 1), ("mouseup", 3, 0, 1),
              ("mousedown", 3, 8, 2), ("mouseup", 3, 0, 2),
              ("mousedown", 3, 8, 3), ("mouseup", 3, 0, 3)]),
        ]
        seen = 0
        for args, expected in cases:
            with self.subTest(" ".join(args)):
                self.display.run("xdotool", *args)
                events = self.events_until(seen + len(expected))
                self.assertEqual(events[seen:], expected)
                seen = len(events)
            # Beyond the double-click distance, so that the next case starts anew.
            self.display.run("xdotool", "mousemove_relative", "--", "40", "0")
        self.assertTrue(app.running())


class PageSettings(E2ETest):
    scenario = "settings"

    def test_the_page_sees_webgl_web_audio_no_clipboard_and_the_page_cache(self):
        app = self.launch()
        first = self.dashboard.report("settings")
        self.assertEqual(first["visit"], 1)
        self.assertTrue(first["webgl"], first)
        self.assertTrue(first["audioContext"], first)
        self.assertFalse(first["scriptCopy"], first)
        self.assertFalse(first["scriptPaste"], first)
        self.assertFalse(first["persisted"])
        # Back from the next page, the document comes out of the page cache.
        second = self.dashboard.report("settings")
        self.assertEqual(second["visit"], 2)
        self.assertTrue(second["persisted"], second)
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)


class DeveloperTools(E2ETest):
    def test_the_context_menu_offers_no_inspector(self):
        app = self.launch()
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        ours = lambda: self.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                        str(app.pid)).split()
        before = len(ours())
        self.display.run("xdotool", "mousemove", "--window", str(window), "600", "700")
        self.display.run("xdotool", "click", "3")
        wait_for(lambda: len(ours()) > before, what="the context menu")
        self.display.screenshot(self.artifact("context-menu.png"))
        # The menu's last item: with developer tools it would be "Inspect
        # Element", which opens the inspector; without, it is "Reload".
        self.display.run("xdotool", "key", "Up", "Return")
        self.assertEqual(self.dashboard.report("loaded", timeout=15)["title"],
                         "Morvik test dashboard")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class DataFolderFailures(E2ETest):
    def test_a_data_folder_that_cannot_be_made_stops_the_program_at_ready(self):
        folder = tempfile.mkdtemp(prefix="morvik-nodata-")
        self.addCleanup(shutil.rmtree, folder, True)
        regular = os.path.join(folder, "a-file")
        with open(regular, "w") as f:
            f.write("not a folder")
        # (XDG_DATA_HOME, the OS error in the report)
        cases = [
            (regular, "Not a directory (os error 20)"),
            (os.path.join(regular, "deeper"), "Not a directory (os error 20)"),
        ]
        for data_home, os_error in cases:
            with self.subTest(data_home=data_home):
                app = self.launch(data_home=data_home)
                self.assertEqual(app.wait(30), 101)
                lines = app.stderr().split("\n")
                self.assertEqual(lines[0], "")
                self.assertRegex(lines[1], r"^thread 'main' \(\d+\) panicked at src/.+:\d+:\d+:$")
                self.assertEqual(lines[2], "Failed to setup app: " + os_error)
                self.assertTrue(lines[3].startswith("note: "))
                self.assertTrue(os.path.isfile(regular))
        self.assertEqual(self.dashboard.requests, [], "no page was loaded")


class BadLabel(E2ETest):
    def test_a_label_with_a_space_stops_the_program_at_ready(self):
        probe = os.environ.get("MORVIK_BAD_LABEL")
        if not probe:
            self.skipTest("MORVIK_BAD_LABEL is not set")
        result = subprocess.run([probe], env=self.display.env, capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 101)
        lines = result.stderr.split("\n")
        self.assertRegex(lines[1], r"^thread 'main' \(\d+\) panicked at src/.+:\d+:\d+:$")
        self.assertEqual(lines[2], "Failed to setup app: Window labels must only include "
                                   "alphanumeric characters, `-`, `/`, `:` and `_`.")


class MainContextTaken(E2ETest):
    def test_the_loop_ends_with_1_and_no_word_when_it_cannot_take_the_main_context(self):
        probe = os.environ.get("MORVIK_CONTEXT_TAKEN")
        if not probe:
            self.skipTest("MORVIK_CONTEXT_TAKEN is not set")
        result = subprocess.run([probe], env=self.display.env, capture_output=True, text=True,
                                timeout=60)
        self.assertEqual((result.returncode, result.stderr), (1, ""))


class NoDisplay(unittest.TestCase):
    def test_without_a_display_gtk_fails_with_its_report_and_101(self):
        if not MORVIK:
            self.skipTest("MORVIK_E2E_BINARY is not set")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([MORVIK, "--any", "arg"], env=env, capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(result.returncode, 101)
        lines = result.stderr.split("\n")
        self.assertEqual(lines[0], "")
        self.assertRegex(lines[1], r"^thread 'main' \(\d+\) panicked at src/.+:\d+:\d+:$")
        self.assertTrue(lines[2].startswith("Failed to initialize gtk backend!: "))
        self.assertTrue(lines[3].startswith("note: "))


if __name__ == "__main__":
    unittest.main()
