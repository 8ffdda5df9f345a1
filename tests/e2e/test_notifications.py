"""The page's notifications: the question a page asks in a bar over the top
of the window, the answer remembered per origin in the data folder and told
to WebKit at the next start, notifications reaching the desktop's server (a
test server on the display's session bus) and a click on one bringing the
window back; and a hostile page that asks for everything."""

import os
import shutil
import stat
import tempfile

from accessible import click, showing, wait_gone, wait_showing
from harness import PORT, E2ETest, fill, small_disk, wait_for
from notification_server import NotificationServer

ORIGIN = f"http://127.0.0.1:{PORT}"
# The bar names the origin the answer is kept for, port and scheme too.
QUESTION = f"{ORIGIN} wants to show notifications"


def permissions_file(app):
    return os.path.join(app.data_home, "com.morvik.app", "notification-permissions")


def read(path):
    with open(path) as f:
        return f.read()


class NotificationTest(E2ETest):
    def setUp(self):
        super().setUp()
        self.server = NotificationServer(self.display)
        self.addCleanup(self.server.close)

    def press_button(self, app, x):
        """Clicks one of the page's buttons, as the user does; the page
        starts under the bar at the top while one shows."""
        window = self.display.window_of(app.pid)
        top = sum(bar["height"] for bar in showing(self.display, app.pid, "info bar"))
        self.display.run("xdotool", "mousemove", "--window", str(window), str(x), str(95 + top),
                         "click", "1")

    def answer(self, app, button):
        wait_showing(self.display, app.pid, "label", QUESTION)
        click(self.display, wait_showing(self.display, app.pid, "push button", button,
                                         sensitive=True))


class NotificationQuestion(NotificationTest):
    scenario = "notify"
    TURN_ON, TELL_ME = 100, 300

    def test_allowed_notifications_reach_the_desktop_and_a_click_brings_the_window_back(self):
        app = self.launch()
        self.assertEqual(self.dashboard.report("loaded")["permission"], "default")
        self.press_button(app, self.TURN_ON)
        wait_showing(self.display, app.pid, "label", QUESTION)
        self.display.screenshot(self.artifact("notification-bar.png"))
        self.answer(app, "Allow")
        self.assertEqual(self.dashboard.report("asked")["permission"], "granted")
        wait_gone(self.display, app.pid, "label", QUESTION)
        self.assertEqual(read(permissions_file(app)), f"allow {ORIGIN}\n")
        self.assertEqual(stat.S_IMODE(os.stat(permissions_file(app)).st_mode), 0o600)

        self.press_button(app, self.TELL_ME)
        shown = self.server.notification()
        self.assertEqual((shown["summary"], shown["body"]), ("Build finished", "All 12 checks passed"))
        self.assertIn("default", shown["actions"])
        self.dashboard.report("shown")

        window = self.display.window_of(app.pid)
        self.display.run("xdotool", "windowminimize", "--sync", str(window))
        wait_for(lambda: not self.display.viewable(window), what="the window minimised")
        self.server.click(shown["id"])
        self.dashboard.report("clicked")
        wait_for(lambda: self.display.viewable(window), what="the window back on the screen")
        wait_for(lambda: self.display.run("xdotool", "getactivewindow").strip() == str(window),
                 what="the window active")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)

    def test_block_and_allow_are_remembered_and_told_to_webkit_at_the_next_start(self):
        data_home = self.launch_data_home()
        for button, permission in (("Block", "denied"), ("Allow", "granted")):
            with self.subTest(button=button):
                app = self.launch(data_home=data_home)
                self.assertEqual(self.dashboard.report("loaded")["permission"], "default")
                self.press_button(app, self.TURN_ON)
                self.answer(app, button)
                self.assertEqual(self.dashboard.report("asked")["permission"], permission)
                self.assertEqual(read(permissions_file(app)), f"{button.lower()} {ORIGIN}\n")
                # Asked again, the page has its answer at once.
                self.press_button(app, self.TURN_ON)
                self.assertEqual(self.dashboard.report("asked")["permission"], permission)
                self.display.close_window(self.display.window_of(app.pid))
                self.assertEqual(app.wait(), 0)

                # The next start has the answer without a question. (WebKit
                # shows a blocked origin's Notification.permission as
                # "default" until the page asks.)
                app = self.launch(data_home=data_home)
                loaded = self.dashboard.report("loaded")["permission"]
                self.assertEqual(loaded, "granted" if permission == "granted" else "default")
                self.press_button(app, self.TURN_ON)
                self.assertEqual(self.dashboard.report("asked")["permission"], permission)
                self.press_button(app, self.TELL_ME)
                if permission == "granted":
                    self.assertEqual(self.server.notification()["summary"], "Build finished")
                else:
                    self.assertEqual(self.dashboard.report("not-shown")["permission"], "denied")
                    self.assertEqual(self.server.received(), [])
                self.assertEqual(showing(self.display, app.pid, "label", QUESTION), [])
                self.display.close_window(self.display.window_of(app.pid))
                self.assertEqual(app.wait(), 0)
                # The next case starts with no answer remembered.
                os.remove(permissions_file(app))

    def launch_data_home(self):
        folder = tempfile.mkdtemp(prefix="morvik-notify-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder


class HostilePage(NotificationTest):
    scenario = "hostile_permissions"

    def test_nothing_unasked_gets_a_bar_and_a_click_gets_one_bar_that_it_cannot_answer(self):
        app = self.launch()
        # Without a click, no request reaches Morvik: WebKit refuses every
        # one. Location is refused without a prompt.
        unasked = self.dashboard.report("unasked")
        self.assertEqual(set(unasked["answers"]), {"denied"})
        self.assertEqual(unasked["geolocation"], "error: 1")
        self.assertEqual(unasked["permission"], "default")
        self.assertEqual(showing(self.display, app.pid, "label", QUESTION), [])

        # A click lets the page ask once: one bar, however often it asks.
        window = self.display.window_of(app.pid)
        self.display.run("xdotool", "mousemove", "--window", str(window), "600", "400",
                         "click", "1")
        answers = self.dashboard.report("click-answers")["answers"]
        self.assertEqual((answers[0], set(answers[1:])), ("pending", {"denied"}))
        self.assertEqual(len(showing(self.display, app.pid, "label", QUESTION)), 1)
        allow = wait_showing(self.display, app.pid, "push button", "Allow", sensitive=True)
        self.assertFalse(os.path.exists(permissions_file(app)))

        # A new page drops the question unanswered.
        self.display.run("xdotool", "key", "--clearmodifiers", "F5")
        self.dashboard.report("unasked")
        wait_gone(self.display, app.pid, "label", QUESTION)

        # The page asks on the first click of a double click where Allow
        # comes: the second click does not answer for the user.
        self.dashboard.drain()
        x, y = allow["x"] + allow["width"] // 2, allow["y"] + allow["height"] // 2
        self.display.run("xdotool", "mousemove", str(x), str(y), "click", "--repeat", "2",
                         "--delay", "200", "1")
        kinds = [r["kind"] for r in self.reports_until("click-answers")]
        self.assertNotIn("answered", kinds)
        wait_showing(self.display, app.pid, "push button", "Allow", sensitive=True)
        self.assertNotIn("answered", [r["kind"] for r in self.reports_now()])
        self.answer(app, "Block")
        self.assertEqual(self.dashboard.report("answered")["answer"], "denied")
        self.assertEqual(read(permissions_file(app)), f"block {ORIGIN}\n")

        # A frame of another origin asks when clicked: WebKit refuses it.
        self.display.run("xdotool", "mousemove", "--window", str(window), "150", "700",
                         "click", "1")
        self.assertEqual(self.dashboard.report("frame")["answer"], "denied")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)

    def reports_until(self, kind):
        """Every report up to the next of `kind`, that one included."""
        items = []
        while not items or items[-1].get("kind") != kind:
            items.append(self.dashboard.report())
        return items

    def reports_now(self):
        items = []
        while not self.dashboard.reports.empty():
            items.append(self.dashboard.reports.get_nowait())
        return items


class SharedFolder(NotificationTest):
    """Answers kept in the data folder when other Morvik processes share it
    or something else was put in the file's place."""

    scenario = "notify"
    TURN_ON = 100
    OTHER_ORIGIN = f"http://localhost:{PORT}"

    def setUp(self):
        super().setUp()
        self.data_home = tempfile.mkdtemp(prefix="morvik-notify-")
        self.addCleanup(shutil.rmtree, self.data_home, True)
        self.folder = os.path.join(self.data_home, "com.morvik.app")
        self.file = os.path.join(self.folder, "notification-permissions")

    def to_front(self, app):
        self.display.run("xdotool", "windowactivate", "--sync", str(self.display.window_of(app.pid)))

    def ask(self, app):
        self.press_button(app, self.TURN_ON)
        return wait_showing(self.display, app.pid, "push button", "Allow", sensitive=True)

    def test_two_windows_answering_at_once_keep_both_answers(self):
        # The second start's dashboard sends it on to another origin of the
        # same server, so that the two windows ask for two origins.
        starts = []

        def dashboard_or_elsewhere(handler, query):
            starts.append(1)
            if len(starts) == 1:
                with open(self.dashboard.file_for("notify"), "rb") as f:
                    return handler._send(200, f.read())
            return handler._send(302, headers=[("Location", f"{self.OTHER_ORIGIN}/notify")])

        self.dashboard.routes["/"] = dashboard_or_elsewhere
        first = self.launch(data_home=self.data_home)
        self.dashboard.report("loaded")
        second = self.launch(data_home=self.data_home)
        self.dashboard.report("loaded")
        # Both asked before either answers: each read the file when it had
        # no answer in it.
        # The windows lie over each other: each comes to the front for its
        # clicks.
        self.to_front(first)
        allow = self.ask(first)
        self.to_front(second)
        self.press_button(second, self.TURN_ON)
        wait_showing(self.display, second.pid, "label",
                     f"{self.OTHER_ORIGIN} wants to show notifications")
        block = wait_showing(self.display, second.pid, "push button", "Block", sensitive=True)
        click(self.display, block)
        self.to_front(first)
        click(self.display, allow)
        self.assertEqual({self.dashboard.report("asked")["permission"],
                          self.dashboard.report("asked")["permission"]}, {"granted", "denied"})
        wait_for(lambda: os.path.exists(self.file) and len(read(self.file).splitlines()) == 2,
                 what="both answers in the file")
        self.assertEqual(sorted(read(self.file).splitlines()),
                         [f"allow {ORIGIN}", f"block {self.OTHER_ORIGIN}"])
        for app in (first, second):
            self.display.close_window(self.display.window_of(app.pid))
            self.assertEqual(app.wait(), 0)

    def test_no_planted_link_is_written_through(self):
        os.makedirs(self.folder, mode=0o700)
        outside = os.path.join(self.data_home, "outside.txt")
        for planted in ("notification-permissions", "notification-permissions.new",
                        "notification-permissions.lock"):
            with self.subTest(planted=planted):
                for name in os.listdir(self.folder):
                    if name.startswith("notification-permissions"):
                        os.remove(os.path.join(self.folder, name))
                with open(outside, "w") as f:
                    f.write(f"allow {ORIGIN}\n")
                os.symlink(outside, os.path.join(self.folder, planted))
                app = self.launch(data_home=self.data_home)
                # The link's answer is not read: the page is asked.
                self.assertEqual(self.dashboard.report("loaded")["permission"], "default")
                click(self.display, self.ask(app))
                self.dashboard.report("asked")
                self.assertEqual(read(outside), f"allow {ORIGIN}\n")
                self.assertFalse(os.path.islink(self.file))
                self.assertEqual(read(self.file), f"allow {ORIGIN}\n")
                self.display.close_window(self.display.window_of(app.pid))
                self.assertEqual(app.wait(), 0)
                self.assertEqual(read(outside), f"allow {ORIGIN}\n")

    def test_an_answer_that_cannot_be_saved_says_so_in_the_bar(self):
        os.makedirs(self.file, mode=0o700)
        app = self.launch(data_home=self.data_home)
        self.dashboard.report("loaded")
        self.answer_after_asking(app, "Block")
        self.assertEqual(self.dashboard.report("asked")["permission"], "denied")
        said = "Morvik could not save this answer: Is a directory"
        wait_showing(self.display, app.pid, "label", said)
        self.display.screenshot(self.artifact("notification-not-saved.png"))
        self.assertEqual(len(showing(self.display, app.pid, "label", said)), 1)
        self.assertEqual(showing(self.display, app.pid, "push button", "Allow"), [])
        # The answer holds for the run all the same.
        self.press_button(app, self.TURN_ON)
        self.assertEqual(self.dashboard.report("asked")["permission"], "denied")
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)

    def test_an_answer_on_a_full_disk_says_so_and_holds_for_the_run(self):
        disk = small_disk(self)
        data_home = tempfile.mkdtemp(prefix="morvik-notify-", dir=disk)
        app = self.launch(data_home=data_home)
        self.dashboard.report("loaded")
        fill(disk)
        self.answer_after_asking(app, "Allow")
        self.assertEqual(self.dashboard.report("asked")["permission"], "granted")
        said = "Morvik could not save this answer: No space left on device"
        wait_showing(self.display, app.pid, "label", said)
        file = os.path.join(data_home, "com.morvik.app", "notification-permissions")
        self.assertFalse(os.path.exists(file))
        # Nothing half-written is left in the folder.
        self.assertEqual([name for name in os.listdir(os.path.dirname(file))
                          if name.startswith("notification-permissions.tmp-")], [])
        self.press_button(app, self.TURN_ON)
        self.assertEqual(self.dashboard.report("asked")["permission"], "granted")
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)

    def answer_after_asking(self, app, button):
        self.press_button(app, self.TURN_ON)
        self.answer(app, button)
