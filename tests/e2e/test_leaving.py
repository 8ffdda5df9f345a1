"""Leaving a page with unsaved changes: the close button, Ctrl+W and Ctrl+Q
let the page's beforeunload handler run, and when it asks, Morvik's prompt
asks the user (Leave or Stay). Leaving ends with status 0; staying keeps the
window and the page as they were. A page without such a handler, and a page
that no longer answers, never hold the window."""

from accessible import click, showing, wait_gone, wait_showing
from harness import E2ETest, wait_for

QUESTION = "Leave Morvik?"


class LeavePrompt(E2ETest):
    scenario = "leave"

    def type_note(self, app, text):
        window = self.display.window_of(app.pid)
        self.display.run("xdotool", "windowactivate", "--sync", str(window))
        self.display.run("xdotool", "type", "--delay", "40", text)
        while self.dashboard.report("typed")["value"] != text:
            pass
        return window

    def prompt(self, app):
        return wait_showing(self.display, app.pid, "label", QUESTION)

    def test_stay_keeps_the_window_and_the_page_and_leave_ends_with_zero(self):
        app = self.launch()
        self.dashboard.report("loaded")
        window = self.type_note(app, "draft")
        # (how the user asks to close, the answer)
        cases = [(lambda: self.display.close_window(window), "Stay"),
                 (lambda: self.display.run("xdotool", "key", "--clearmodifiers", "ctrl+w"), "Stay"),
                 (lambda: self.display.run("xdotool", "key", "--clearmodifiers", "ctrl+q"), "Stay")]
        for i, (close, answer) in enumerate(cases):
            with self.subTest(case=i):
                self.display.run("xdotool", "windowactivate", "--sync", str(window))
                close()
                self.prompt(app)
                wait_showing(self.display, app.pid, "label", "Changes you made may not be saved.")
                if i == 0:
                    self.display.screenshot(self.artifact("leave-prompt.png"))
                click(self.display, wait_showing(self.display, app.pid, "push button", answer))
                wait_gone(self.display, app.pid, "label", QUESTION)
                self.assertTrue(app.running())
                self.assertTrue(self.display.viewable(window))
        # The page kept its text and still takes the keyboard.
        self.display.run("xdotool", "windowactivate", "--sync", str(window))
        self.display.run("xdotool", "type", "!")
        self.assertEqual(self.dashboard.report("typed")["value"], "draft!")

        self.display.close_window(window)
        self.prompt(app)
        click(self.display, wait_showing(self.display, app.pid, "push button", "Leave"))
        self.assertEqual(app.wait(), 0)

    def test_leave_after_ctrl_q_ends_with_zero(self):
        app = self.launch()
        self.dashboard.report("loaded")
        self.type_note(app, "x")
        self.display.run("xdotool", "key", "--clearmodifiers", "ctrl+q")
        self.prompt(app)
        click(self.display, wait_showing(self.display, app.pid, "push button", "Leave"))
        self.assertEqual(app.wait(), 0)

    def test_a_page_with_nothing_unsaved_closes_at_once(self):
        app = self.launch()
        self.dashboard.report("loaded")
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)
        self.assertEqual(app.stderr(), "")

    def test_a_page_that_no_longer_answers_does_not_keep_the_window(self):
        self.dashboard.flags.add("hang")
        app = self.launch()
        self.assertTrue(self.dashboard.report("loaded")["hang"])
        window = self.type_note(app, "x")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)
        self.assertEqual(showing(self.display, app.pid, "label", QUESTION), [])
