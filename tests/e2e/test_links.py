"""Addresses that leave the window, in the real web view: after a user's
click, new windows and schemes the web view cannot show go to the desktop's
program for them (stand-ins that record what they get), and Morvik opens no
window of its own; without a click nothing leaves, and the web view's own
schemes never do. Alt+Left and Alt+Right step through history unless the
page takes the keys itself."""

import unittest

from desktop_programs import DesktopTest
from harness import wait_for

EXTERNAL = "https://example.invalid/help?from=morvik"
# The schemes that must never leave Morvik, all registered to a stand-in
# that would record them.
KEPT = ["file", "data", "javascript", "blob", "about", "corva", "ipc"]


class LinksTest(DesktopTest):
    scenario = "links"
    programs = {
        "browser": ["x-scheme-handler/http", "x-scheme-handler/https"],
        "mail": ["x-scheme-handler/mailto"],
        "phone": ["x-scheme-handler/tel"],
        "anything": [f"x-scheme-handler/{scheme}" for scheme in KEPT],
    }
    ROWS = ["blank", "open", "mailto", "tel", "nohandler", "inside", "blank-file", "blank-data",
            "blank-javascript", "blank-blob", "blank-about", "blank-corva", "blank-ipc",
            "link-file", "link-data", "link-javascript", "open-data"]

    def click_row(self, window, row, button=1):
        self.click_page(window, 100, 18 + 44 * self.ROWS.index(row), button)

    def still_here(self):
        """The page answers: it was not replaced."""
        self.dashboard.drain()
        self.dashboard.flags.add("ping")
        try:
            return self.dashboard.report("alive", timeout=10)
        finally:
            self.dashboard.flags.discard("ping")

    def nothing_else_started(self, **expected):
        for name in self.programs:
            self.assertEqual(len(self.desktop.calls(name)), expected.get(name, 0), name)


class HandOffs(LinksTest):
    def test_clicks_send_new_windows_and_other_schemes_to_their_programs(self):
        app, window = self.start()
        self.click_row(window, "blank")
        self.assertEqual(self.desktop.wait_for_call("browser"), [EXTERNAL])
        self.click_row(window, "open")
        self.assertEqual(self.dashboard.report("opened"), {"kind": "opened", "id": "open",
                                                           "got": [False]})
        self.assertEqual(self.desktop.wait_for_call("browser", 2), [EXTERNAL + "&open=1"])
        self.click_row(window, "mailto")
        self.assertEqual(self.desktop.wait_for_call("mail"),
                         ["mailto:someone@example.com?subject=Hello"])
        self.click_row(window, "tel")
        self.assertEqual(self.desktop.wait_for_call("phone"), ["tel:+4930123456"])
        self.click_row(window, "nohandler")
        self.wait_for_label(
            "No program on this computer opens \u201cmorvik-nohandler:\u201d addresses.")
        self.display.screenshot(self.artifact("links-no-program.png"))
        self.still_here()
        self.nothing_else_started(browser=2, mail=1, phone=1)
        self.no_other_window(app)
        # An http(s) link without a target stays in the window.
        self.click_row(window, "inside")
        self.assertEqual(self.dashboard.report("loaded")["title"], "Morvik test dashboard")
        self.nothing_else_started(browser=2, mail=1, phone=1)

    def test_open_link_in_new_window_sends_the_link_to_the_browser(self):
        app, window = self.start()
        self.click_row(window, "blank", button=3)
        items = wait_for(lambda: self.accessibility.names("menu item"), what="the context menu")
        self.assertEqual(items[:4], ["Open Link", "Open Link in Browser",
                                     "Download Linked File", "Copy Link Location"])
        self.assertNotIn("Inspect Element", items)
        self.display.screenshot(self.artifact("links-context-menu.png"))
        self.click_button("Open Link in Browser", role="menu item")
        self.assertEqual(self.desktop.wait_for_call("browser"), [EXTERNAL])
        self.still_here()
        self.no_other_window(app)
        # A mailto link has no new-window item; "Open Link" hands it off.
        self.click_row(window, "mailto", button=3)
        items = wait_for(lambda: self.accessibility.names("menu item"), what="the context menu")
        self.assertNotIn("Open Link in Browser", items)
        self.click_button("Open Link", role="menu item")
        self.assertEqual(self.desktop.wait_for_call("mail"),
                         ["mailto:someone@example.com?subject=Hello"])
        self.nothing_else_started(browser=1, mail=1)


class Refusals(LinksTest):
    def test_the_web_views_own_schemes_never_leave(self):
        app, window = self.start()
        for row in self.ROWS[self.ROWS.index("blank-file"):]:
            with self.subTest(row):
                self.click_row(window, row)
                if row.startswith("open"):
                    self.assertFalse(any(self.dashboard.report("opened")["got"]))
        # Then one that leaves: every click before it has been answered.
        self.click_row(window, "blank")
        self.assertEqual(self.desktop.wait_for_call("browser"), [EXTERNAL])
        self.still_here()
        self.nothing_else_started(browser=1)
        self.no_other_window(app)

    def test_nothing_leaves_from_a_timer_or_a_page_load(self):
        self.start_at("/links?unasked=1")
        app, window = self.start()
        self.assertEqual(self.dashboard.report("unasked"),
                         {"kind": "unasked", "onLoad": False, "fromTimer": False})
        self.still_here()
        # A click afterwards is the first thing any program gets.
        self.click_row(window, "blank")
        self.assertEqual(self.desktop.wait_for_call("browser"), [EXTERNAL])
        self.nothing_else_started(browser=1)
        self.no_other_window(app)


class HistoryKeys(DesktopTest):
    scenario = "history"

    def next_page(self, window, name):
        self.click_page(window, 100, 30)
        loaded = self.dashboard.report("loaded")
        self.assertEqual(loaded["name"], name)
        return loaded

    def key(self, name):
        self.display.run("xdotool", "key", name)

    def test_alt_left_and_right_step_through_history_unless_the_page_takes_them(self):
        self.start_at("/history?name=A&next=B")
        app, window = self.start()
        # The page sees the bridge's handler, not the listener's.
        loaded = self.next_page(window, "B")
        self.assertEqual((loaded["ipcHandler"], loaded["historyHandler"]), (True, False))
        self.key("alt+Left")
        self.assertEqual(self.dashboard.report("loaded")["name"], "A")
        self.key("alt+Right")
        self.assertEqual(self.dashboard.report("loaded")["name"], "B")
        # Nothing further ahead: the key does nothing, and the page goes on.
        self.key("alt+Right")
        self.next_page(window, "end")
        self.key("alt+Left")
        self.assertEqual(self.dashboard.report("loaded")["name"], "B")

    def test_a_page_that_handles_alt_left_keeps_it(self):
        self.start_at("/history?name=A&next=B&nexthandles=1")
        app, window = self.start()
        self.next_page(window, "B")
        self.dashboard.drain()
        self.key("alt+Left")
        seen = self.dashboard.report("key")
        while seen["key"] != "ArrowLeft":
            seen = self.dashboard.report("key")
        self.assertTrue(seen["prevented"])
        # Had Morvik gone back anyway, A would load before the next page.
        self.next_page(window, "end")


if __name__ == "__main__":
    unittest.main()
