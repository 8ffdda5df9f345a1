"""The bars at the top of the window, with a real pointer and real keys: a
bar that shows pushes the page down by its height (a header that sticks to
the top of the page stays in sight under it), each closes with its close
button and with Esc while the keyboard is in it, and Tab and a screen reader
go through its buttons in the order they show; closing the notification
question answers nothing and remembers nothing."""

import os

from accessible import click, focused, showing, wait_gone, wait_showing, widgets
from harness import PORT, E2ETest, wait_for
from screen_reader import page_objects

QUESTION = f"http://127.0.0.1:{PORT} wants to show notifications"
# The sticky header of the page: its colour and its height.
HEADER = (0xB0, 0x12, 0x5B)
HEADER_HEIGHT = 60
# The header's "Turn on notifications" button, in the page's viewport.
ASK = (250, 30)


def pixel(display, window, x, y):
    width, _, data = display.pixels(window)
    at = (y * width + x) * 3
    return tuple(data[at:at + 3])


def key(display, window, keys):
    display.run("xdotool", "windowactivate", "--sync", str(window))
    display.run("xdotool", "key", "--clearmodifiers", keys)


class BarsTest(E2ETest):
    scenario = "sticky"

    def start(self, **kw):
        app = self.launch(**kw)
        loaded = self.dashboard.report("loaded")
        self.assertEqual((loaded["width"], loaded["height"]), (1200, 800))
        return app, self.display.window_of(app.pid)

    def click_in_page(self, window, x, y):
        self.display.run("xdotool", "mousemove", "--window", str(window), str(x), str(y),
                         "click", "1")

    def ask(self, app, window):
        """The page asks, on a click of its button; the bar, once it takes clicks."""
        self.click_in_page(window, *ASK)
        wait_showing(self.display, app.pid, "label", QUESTION)
        wait_showing(self.display, app.pid, "push button", "Allow", sensitive=True)
        return wait_showing(self.display, app.pid, "info bar")

    def assert_header_below(self, window, top):
        """The page's sticky header fills the rows from `top` down, whole."""
        for y in (top + 2, top + HEADER_HEIGHT - 3):
            self.assertEqual(pixel(self.display, window, 900, y), HEADER, f"row {y}")
        self.assertNotEqual(pixel(self.display, window, 900, top + HEADER_HEIGHT + 4), HEADER)

    def wait_focus(self, app, name):
        return wait_for(lambda: (focused(self.display, app.pid) or {}).get("name") == name,
                        what=f"the keyboard on {name}")

    def bar_buttons(self, app, bar):
        """The buttons in the bar, in the order a screen reader reads them."""
        inside = [w for w in widgets(self.display, app.pid)
                  if w["role"] == "push button" and w["showing"]
                  and bar["y"] <= w["y"] < bar["y"] + bar["height"]]
        return inside


class NotificationQuestion(BarsTest):
    def test_the_question_pushes_the_page_down_and_closing_it_answers_nothing(self):
        app, window = self.start()
        self.assert_header_below(window, 0)
        bar = self.ask(app, window)
        # The page's viewport lost the bar's height; its header shows whole
        # under the bar.
        self.assertEqual(self.dashboard.report("resized")["height"], 800 - bar["height"])
        self.assert_header_below(window, bar["height"])
        self.display.screenshot(self.artifact("bars-notification.png"))

        # A screen reader reads the buttons as they show, left to right, and
        # Tab from the page's last field goes through them in that order.
        buttons = self.bar_buttons(app, bar)
        names = [b["name"] for b in buttons]
        self.assertEqual(names, ["Block", "Allow", "Close"])
        self.assertEqual(names, [b["name"] for b in sorted(buttons, key=lambda b: b["x"])])
        self.dashboard.drain()
        for field in ("report", "script", "field"):
            key(self.display, window, "Tab")
            self.assertEqual(self.dashboard.report("focus")["id"], field)
        for name in names:
            key(self.display, window, "Tab")
            self.wait_focus(app, name)
        for name in reversed(names[:-1]):
            key(self.display, window, "shift+Tab")
            self.wait_focus(app, name)

        # Esc with the keyboard in the bar closes it: the page is refused,
        # nothing is remembered, and the page has its height back.
        key(self.display, window, "Escape")
        wait_gone(self.display, app.pid, "label", QUESTION)
        # The answer and the page's new size come in either order.
        asked, resized = self.dashboard.reports_of("asked", "resized")
        self.assertEqual(asked["permission"], "denied")
        self.assertEqual(resized["height"], 800)
        permissions = os.path.join(app.data_home, "com.morvik.app", "notification-permissions")
        self.assertFalse(os.path.exists(permissions))

        # Asked again, the page gets the question again; its close button
        # closes it the same way.
        self.ask(app, window)
        click(self.display, wait_showing(self.display, app.pid, "push button", "Close"))
        wait_gone(self.display, app.pid, "label", QUESTION)
        self.assertEqual(self.dashboard.report("asked")["permission"], "denied")
        self.assertFalse(os.path.exists(permissions))

        # Enter on a focused button answers as a click does.
        self.ask(app, window)
        key(self.display, window, "Tab")
        self.wait_focus(app, "Block")
        key(self.display, window, "Tab")
        self.wait_focus(app, "Allow")
        key(self.display, window, "Return")
        self.assertEqual(self.dashboard.report("asked")["permission"], "granted")
        wait_gone(self.display, app.pid, "label", QUESTION)
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class FindBar(BarsTest):
    def test_the_find_bar_pushes_the_page_down_and_tab_goes_through_its_buttons(self):
        app, window = self.start()
        key(self.display, window, "ctrl+f")
        entry = wait_showing(self.display, app.pid, "text")
        self.wait_focus(app, entry["name"])
        self.display.run("xdotool", "type", "--delay", "40", "es")
        wait_showing(self.display, app.pid, "label", "1 of 2")
        bar_height = entry["height"] + 13
        self.assertEqual(self.dashboard.report("resized")["height"], 800 - bar_height)
        self.assert_header_below(window, bar_height)
        self.display.screenshot(self.artifact("bars-find.png"))

        for name in ("Previous match", "Next match", "Close"):
            key(self.display, window, "Tab")
            self.wait_focus(app, name)
        key(self.display, window, "shift+Tab")
        self.wait_focus(app, "Next match")
        key(self.display, window, "Return")
        wait_showing(self.display, app.pid, "label", "2 of 2")
        key(self.display, window, "Tab")
        self.wait_focus(app, "Close")
        key(self.display, window, "Return")
        wait_gone(self.display, app.pid, "text", entry["name"])
        self.assertEqual(self.dashboard.report("resized")["height"], 800)

        # Esc with the keyboard on one of its buttons closes it too.
        key(self.display, window, "ctrl+f")
        wait_showing(self.display, app.pid, "text")
        key(self.display, window, "Return")
        key(self.display, window, "Tab")
        self.wait_focus(app, "Previous match")
        key(self.display, window, "Escape")
        wait_gone(self.display, app.pid, "text", entry["name"])
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class LinkPreview(BarsTest):
    def link(self, app, name):
        found = [o for o in page_objects(self.display.env, app.pid)
                 if o["role"] == "link" and o["name"] == name and "x" in o]
        self.assertTrue(found, f"no link {name} in the page")
        return found[0]

    def hover(self, thing):
        self.display.run("xdotool", "mousemove", str(thing["x"] + thing["width"] // 2),
                         str(thing["y"] + thing["height"] // 2))

    def test_a_link_under_the_pointer_shows_its_address_at_the_foot_of_the_page(self):
        app, window = self.start()
        address = f"{self.dashboard.url}reports/2026?week=52"
        report = wait_for(lambda: self.link(app, "Weekly report"), what="the page's links")
        self.hover(report)
        preview = wait_showing(self.display, app.pid, "label", address)
        # At the bottom left of the page, and the page's own pixels beside it.
        frame = [w for w in widgets(self.display, app.pid) if w["role"] == "filler"
                 and w["width"] == 1200 and w["height"] == 800][0]
        self.assertEqual(preview["x"] - frame["x"], 8)
        self.assertLessEqual(frame["y"] + 800 - (preview["y"] + preview["height"]), 6)
        self.display.screenshot(self.artifact("link-preview.png"))

        # A link that runs the page's script shows nothing.
        self.hover(self.link(app, "Run it"))
        wait_gone(self.display, app.pid, "label", address)
        self.assertEqual([w for w in widgets(self.display, app.pid)
                          if w["role"] == "label" and "javascript" in w["name"] and w["showing"]],
                         [])
        # Back on the link, then off the window: the preview goes with the pointer.
        self.hover(report)
        wait_showing(self.display, app.pid, "label", address)
        self.display.run("xdotool", "mousemove", "5", "5")
        wait_gone(self.display, app.pid, "label", address)
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class DarkTheme(BarsTest):
    def test_the_bars_in_the_dark_theme(self):
        app, window = self.start(extra_env={"GTK_THEME": "Adwaita:dark"})
        bar = self.ask(app, window)
        self.assertEqual(self.dashboard.report("resized")["height"], 800 - bar["height"])
        self.assert_header_below(window, bar["height"])
        key(self.display, window, "ctrl+f")
        wait_showing(self.display, app.pid, "text")
        self.display.screenshot(self.artifact("bars-dark.png"))
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class TwiceTheScale(BarsTest):
    # Room for a 1200 x 800 window at twice the scale.
    screen = "2600x1800x24"

    def test_the_bars_at_twice_the_scale_push_the_page_down_by_their_height(self):
        app, window = self.start(extra_env={"GDK_SCALE": "2"})
        self.assertEqual(self.display.geometry(window), (2400, 1600))
        self.click_in_page(window, ASK[0] * 2, ASK[1] * 2)
        wait_showing(self.display, app.pid, "label", QUESTION)
        bar = wait_showing(self.display, app.pid, "info bar")
        # The bar's height in the page's own pixels.
        self.assertEqual(self.dashboard.report("resized")["height"], 800 - bar["height"])
        self.display.screenshot(self.artifact("bars-scale-2.png"))
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)
