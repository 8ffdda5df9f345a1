"""A hostile page that spends every gesture of the user's on as many
hand-offs as it can, in the real web view with stand-in desktop programs:
one click or key starts at most one thing, a program other than the browser,
mail or telephone is asked about first in Morvik's own bar and starts only
after Open, a modifier or Esc alone starts nothing, an address a program
could read as an option goes nowhere, and the notices of a flood fold into a
few rows while the window keeps its size."""

import re
import unittest

from accessible import click, showing, wait_showing
from desktop_programs import DesktopTest
from harness import wait_for

EXTERNAL = "https://example.invalid/help?from=morvik"
ASK_EVIL = "Open this link with Morvik test evil?"
ASK_HELP = "Open this link with Morvik test help?"
NO_PROGRAM = "No program on this computer opens \u201cmorvik-nohandler:\u201d addresses."


class HandoffTest(DesktopTest):
    scenario = "handoffs"
    programs = {
        "browser": ["x-scheme-handler/http", "x-scheme-handler/https"],
        "evil": ["x-scheme-handler/evil"],
        "help": ["x-scheme-handler/ghelp"],
    }
    ROWS = ["iframes100", "unhandled100", "another", "ghelp", "opens100", "timers", "dash", "blank"]

    def click_row(self, window, row):
        self.click_page(window, 100, 18 + 44 * self.ROWS.index(row))

    def clicked(self, window, row):
        """Clicks a row and waits until the page has acted on the click."""
        self.dashboard.drain()
        self.click_row(window, row)
        while self.dashboard.report("clicked")["id"] != row:
            pass

    def barrier(self, window, count):
        """A click on the page's plain new-window link, the browser's start
        number `count`: every input before it has been answered by then."""
        self.click_row(window, "blank")
        self.assertEqual(self.desktop.wait_for_call("browser", count), [EXTERNAL + "&blank=1"])

    def questions(self, app):
        return [w["name"] for w in showing(self.display, app.pid, "label")
                if w["name"].startswith("Open this link with")]

    def answer(self, app, button):
        click(self.display, wait_showing(self.display, app.pid, "push button", button,
                                         sensitive=True))


class OneActivationOneHandoff(HandoffTest):
    def test_a_hundred_iframes_of_one_click_ask_once_and_start_one_program_after_open(self):
        app, window = self.start()
        self.clicked(window, "iframes100")
        self.wait_for_label(ASK_EVIL)
        address = next(name for name in self.labels() if name.startswith("evil://"))
        self.assertRegex(address, r"^evil://iframe-\d+$")
        self.display.screenshot(self.artifact("handoff-question.png"))
        # Nothing starts before the user's answer.
        self.assertEqual(self.desktop.calls("evil"), [])
        self.answer(app, "Open")
        self.assertEqual(self.desktop.wait_for_call("evil"), [address])
        self.barrier(window, 1)
        self.assertEqual(self.desktop.calls("evil"), [[address]])
        self.assertEqual(self.questions(app), [])
        self.no_other_window(app)

    def test_many_new_windows_of_one_click_or_its_timers_open_one(self):
        app, window = self.start()
        self.clicked(window, "opens100")
        self.assertEqual(self.desktop.wait_for_call("browser"), [EXTERNAL + "&n=0"])
        self.clicked(window, "timers")
        self.assertEqual(self.desktop.wait_for_call("browser", 2), [EXTERNAL + "&timer=0"])
        # The chain goes on long after the click; none of the rest opens
        # anything.
        self.dashboard.report("timers-done")
        self.barrier(window, 3)
        self.assertEqual(len(self.desktop.calls("browser")), 3)
        self.no_other_window(app)


class Questions(HandoffTest):
    def test_a_help_address_is_asked_about_and_cancel_starts_nothing(self):
        app, window = self.start()
        self.clicked(window, "ghelp")
        self.wait_for_label(ASK_HELP)
        self.wait_for_label("ghelp:///etc/passwd")
        self.answer(app, "Cancel")
        wait_for(lambda: not self.questions(app), what="the question to go")
        self.barrier(window, 1)
        self.assertEqual(self.desktop.calls("help"), [])

    def test_an_address_a_program_could_read_as_an_option_goes_nowhere(self):
        app, window = self.start()
        self.clicked(window, "dash")
        self.barrier(window, 1)
        self.assertEqual(self.desktop.calls("evil"), [])
        self.assertEqual(self.questions(app), [])


class Keys(HandoffTest):
    def test_a_modifier_or_esc_alone_and_key_releases_start_nothing(self):
        app, window = self.start()
        self.display.run("xdotool", "windowactivate", "--sync", str(window))
        for key, seen in [("shift", "Shift"), ("ctrl", "Control"), ("alt", "Alt"),
                          ("Escape", "Escape")]:
            with self.subTest(key):
                self.dashboard.drain()
                self.display.run("xdotool", "key", key)
                self.assertEqual(self.dashboard.report("key")["key"], seen)
        self.barrier(window, 1)
        self.assertEqual(self.desktop.calls("evil"), [])
        self.assertEqual(self.questions(app), [])
        # A key meant for the page is an activation: it starts one thing.
        self.dashboard.drain()
        self.display.run("xdotool", "key", "a")
        self.assertEqual(self.dashboard.report("key")["key"], "a")
        key_opened = [EXTERNAL + "&key=a"]
        wait_for(lambda: self.questions(app) == [ASK_EVIL] or
                 key_opened in self.desktop.calls("browser"), what="the key's one hand-off")
        asked = bool(self.questions(app))
        if asked:
            # The question pushes the page down; it goes before the next click.
            self.answer(app, "Cancel")
            wait_for(lambda: not self.questions(app), what="the question to go")
        self.barrier(window, 2 if asked else 3)
        self.assertEqual(self.desktop.calls("evil"), [])
        self.assertEqual(len(self.desktop.calls("browser")) + asked, 3)


class Notices(HandoffTest):
    def test_a_flood_of_notices_folds_into_a_few_rows_and_the_window_keeps_its_size(self):
        app, window = self.start()
        self.assertEqual(self.display.geometry(window), (1200, 800))
        for count in range(1, 4):
            self.clicked(window, "unhandled100")
            self.wait_for_label(NO_PROGRAM if count == 1 else f"{NO_PROGRAM} (\u00d7{count})")
            self.assertEqual(self.display.geometry(window), (1200, 800))
        for letter in "abcd":
            self.clicked(window, "another")
            self.wait_for_label(NO_PROGRAM.replace("nohandler", "nohandler-" + letter))
        self.wait_for_label("4 more notices")
        notices = [name for name in self.labels() if "No program" in name or "more notice" in name]
        self.assertEqual(notices, [NO_PROGRAM.replace("nohandler", "nohandler-" + letter)
                                   for letter in "bcd"] + ["4 more notices"])
        self.display.screenshot(self.artifact("handoff-notices.png"))
        self.assertEqual(self.display.geometry(window), (1200, 800))


if __name__ == "__main__":
    unittest.main()
