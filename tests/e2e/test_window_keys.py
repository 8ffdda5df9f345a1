"""The window's own keys in a real web view under Xvfb: find (Ctrl+F, Ctrl+G,
Shift+Ctrl+G, Esc), print (Ctrl+P), close (Ctrl+W, Ctrl+Q) and full screen
(F11, and the page's own full screen with its hint), each pressed as a user
presses it, and a page that handles these keys itself keeping them."""

import os
import shutil
import tempfile

from accessible import click, showing, wait_gone, wait_showing
from harness import E2ETest, process_names, wait_for

MODIFIERS = ("Control", "Shift", "Alt")


def press(display, window, *keys):
    """Real key presses at the window, as the X server gives them."""
    display.run("xdotool", "windowactivate", "--sync", str(window))
    for keys_ in keys:
        display.run("xdotool", "key", "--clearmodifiers", keys_)


def next_key(dashboard):
    """The page's report of the next key other than a modifier."""
    while True:
        report = dashboard.report("key")
        if report["key"] not in MODIFIERS:
            return report


def type_text(display, text):
    display.run("xdotool", "type", "--delay", "40", text)


def print_dialogs(display, pid):
    return [w for w in display.windows("Print")
            if w in [int(x) for x in display.run("xdotool", "search", "--pid", str(pid)).split()]]


def wm_state(display, window):
    return display.run("xprop", "-id", str(window), "_NET_WM_STATE")


class FindBar(E2ETest):
    scenario = "find"

    def status(self, app, text):
        return wait_showing(self.display, app.pid, "label", text)

    def test_ctrl_f_finds_counts_goes_round_and_says_when_nothing_matches(self):
        app = self.launch()
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        press(self.display, window, "ctrl+f")
        # The page saw the key first and left it.
        self.assertEqual(next_key(self.dashboard)["key"].lower(), "f")
        entry = wait_showing(self.display, app.pid, "text")
        type_text(self.display, "apple")
        self.status(app, "1 of 3")
        self.display.screenshot(self.artifact("find-bar.png"))
        # In the entry: Ctrl+G, Enter and Shift+Ctrl+G move between matches.
        steps = [("ctrl+g", "2 of 3"), ("Return", "3 of 3"), ("ctrl+g", "1 of 3"),
                 ("shift+ctrl+g", "3 of 3")]
        for keys, expected in steps:
            with self.subTest(keys=keys):
                press(self.display, window, keys)
                self.status(app, expected)
        # From the page too, once the page has let the key go.
        click(self.display, wait_showing(self.display, app.pid, "push button", "Next match"))
        self.status(app, "1 of 3")
        self.display.run("xdotool", "mousemove", "--window", str(window), "600", "500",
                         "click", "1")
        self.dashboard.drain()
        press(self.display, window, "ctrl+g")
        self.assertEqual(next_key(self.dashboard)["prevented"], False)
        self.status(app, "2 of 3")
        press(self.display, window, "Escape")
        wait_gone(self.display, app.pid, "text", entry["name"])
        # The keyboard is the page's again.
        self.dashboard.drain()
        press(self.display, window, "x")
        self.assertEqual(next_key(self.dashboard)["key"], "x")

        # Reopened, the bar holds its text selected: typing replaces it.
        press(self.display, window, "ctrl+f")
        wait_showing(self.display, app.pid, "text")
        type_text(self.display, "kiwi")
        self.status(app, "not found")
        self.display.screenshot(self.artifact("find-bar-not-found.png"))
        press(self.display, window, "Escape")
        wait_gone(self.display, app.pid, "label", "not found")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class PageKeepsItsKeys(E2ETest):
    scenario = "find"

    def test_a_page_that_handles_the_window_keys_keeps_them(self):
        self.dashboard.flags.add("own-keys")
        app = self.launch()
        self.assertTrue(self.dashboard.report("loaded")["own"])
        window = self.display.window_of(app.pid)
        keys = ["ctrl+f", "ctrl+p", "F11", "ctrl+w", "ctrl+q", "Escape"]
        press(self.display, window, *keys)
        seen = [next_key(self.dashboard) for _ in keys]
        self.assertTrue(all(r["prevented"] for r in seen), seen)
        # Zoom keys change nothing: they are neither the window's nor zoom.
        width = seen[0]["width"]
        press(self.display, window, "ctrl+plus", "ctrl+minus")
        # Ctrl+G, which the page leaves, comes after them all: once its find
        # bar shows, Morvik has had every key before it.
        press(self.display, window, "ctrl+g")
        wait_showing(self.display, app.pid, "text")
        self.assertEqual(print_dialogs(self.display, app.pid), [])
        self.assertTrue(app.running())
        # The window manager has had every request sent before one of the test's.
        self.display.run("wmctrl", "-i", "-r", hex(window), "-b", "add,above")
        wait_for(lambda: "ABOVE" in wm_state(self.display, window), what="the window above")
        self.assertNotIn("FULLSCREEN", wm_state(self.display, window))
        self.assertEqual(self.display.geometry(window), (1200, 800))
        self.dashboard.drain()
        self.display.run("xdotool", "mousemove", "--window", str(window), "600", "500",
                         "click", "1")
        press(self.display, window, "x")
        self.assertEqual(next_key(self.dashboard)["width"], width)
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class PrintDialog(E2ETest):
    scenario = "find"

    def test_ctrl_p_opens_the_print_dialog_for_the_page(self):
        app = self.launch()
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        press(self.display, window, "ctrl+p")
        dialog = wait_for(lambda: print_dialogs(self.display, app.pid), what="the print dialog")[0]
        wait_for(lambda: self.display.viewable(dialog), what="the print dialog on the screen")
        wait_showing(self.display, app.pid, "push button", "Cancel")
        self.display.screenshot(self.artifact("print-dialog.png"))
        press(self.display, dialog, "Escape")
        wait_for(lambda: not print_dialogs(self.display, app.pid), what="the print dialog to go")
        self.assertTrue(app.running())
        press(self.display, window, "ctrl+q")
        self.assertEqual(app.wait(), 0)


class PrintToFile(E2ETest):
    # Titled " ../Q3 / sales ": no file name as it stands.
    scenario = "print_title"

    def test_print_to_file_offers_the_pages_title_in_the_documents_folder(self):
        # (user-dirs.dirs, the folder offered)
        cases = [('XDG_DOCUMENTS_DIR="$HOME/Papers"\n', "Papers"),
                 ('XDG_DOWNLOAD_DIR="$HOME/Incoming"\n', "Incoming")]
        for dirs, folder in cases:
            with self.subTest(folder=folder):
                home = tempfile.mkdtemp(prefix="morvik-home-")
                self.addCleanup(shutil.rmtree, home, True)
                config = os.path.join(home, ".config")
                os.makedirs(config)
                os.makedirs(os.path.join(home, folder))
                with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
                    f.write(dirs)
                app = self.launch(extra_env={"HOME": home, "XDG_CONFIG_HOME": config})
                self.dashboard.report("loaded")
                window = self.display.window_of(app.pid)
                press(self.display, window, "ctrl+p")
                dialog = wait_for(lambda: print_dialogs(self.display, app.pid),
                                  what="the print dialog")[0]
                wait_for(lambda: self.display.viewable(dialog), what="the print dialog on the screen")
                # The user picks the file printer, as on a desktop with others.
                click(self.display, wait_showing(self.display, app.pid, "table cell",
                                                 "Print to File"))
                # GTK shows the file it will write as a button, the home
                # folder written "~" (and its start cut when it is long).
                chooser = wait_for(lambda: [w for w in showing(self.display, app.pid,
                                                               "push button")
                                            if w["name"].endswith(".pdf")],
                                   what="the file to print to")[0]
                self.assertEqual(chooser["name"], f"~/{folder}/Q3 sales.pdf")
                self.display.screenshot(self.artifact(f"print-to-file-{folder.lower()}.png"))
                press(self.display, dialog, "Escape")
                wait_for(lambda: not print_dialogs(self.display, app.pid),
                         what="the print dialog to go")
                press(self.display, window, "ctrl+q")
                self.assertEqual(app.wait(), 0)
                self.assertEqual(os.listdir(os.path.join(home, folder)), [])


class PagePrint(E2ETest):
    """A page that calls print() every 300 ms: no dialog without a click of
    the user's, one dialog for one click, none again after it is cancelled,
    and a window that still closes, with status 0, while a dialog is up."""

    scenario = "print_loop"

    def calls_beyond(self, count):
        """Waits until the page's print() calls have gone past `count`, each
        one answered, and gives the number."""
        while True:
            calls = self.dashboard.report("calls")["calls"]
            if calls > count:
                return calls

    def dialog_for_a_click(self, app, window):
        self.display.run("xdotool", "mousemove", "--window", str(window), "600", "400",
                         "click", "1")
        dialog = wait_for(lambda: print_dialogs(self.display, app.pid), what="the print dialog")
        self.assertEqual(len(dialog), 1)
        wait_for(lambda: self.display.viewable(dialog[0]), what="the print dialog on the screen")
        return dialog[0]

    def test_print_in_a_loop_opens_one_dialog_per_click_and_lets_the_window_close(self):
        for close in ("window manager", "ctrl+q"):
            with self.subTest(close=close):
                self.dashboard.drain()
                app = self.launch()
                window = self.display.window_of(app.pid)
                calls = self.calls_beyond(5)
                self.assertEqual(print_dialogs(self.display, app.pid), [])

                dialog = self.dialog_for_a_click(app, window)
                # The page goes on calling while the dialog is up: still one.
                calls = self.calls_beyond(calls + 5)
                self.assertEqual(print_dialogs(self.display, app.pid), [dialog])
                self.display.screenshot(self.artifact("page-print-dialog.png"))
                press(self.display, dialog, "Escape")
                wait_for(lambda: not print_dialogs(self.display, app.pid),
                         what="the print dialog to go")
                # The click is used up: no dialog comes back by itself.
                self.calls_beyond(calls + 10)
                self.assertEqual(print_dialogs(self.display, app.pid), [])

                dialog = self.dialog_for_a_click(app, window)
                if close == "ctrl+q":
                    press(self.display, dialog, "ctrl+q")
                else:
                    self.display.close_window(window)
                self.assertEqual(app.wait(), 0)


class CloseKeys(E2ETest):
    scenario = "find"

    def test_ctrl_w_and_ctrl_q_close_the_window_as_its_close_button_does(self):
        for keys in ("ctrl+w", "ctrl+q"):
            with self.subTest(keys=keys):
                app = self.launch()
                self.dashboard.report("loaded")
                press(self.display, self.display.window_of(app.pid), keys)
                self.assertEqual(app.wait(), 0)
                self.assertEqual(app.stderr(), "")


class CloseKeysOfAnEmptyWindow(E2ETest):
    scenario = "close_open"

    def test_ctrl_w_closes_the_window_the_page_left_empty(self):
        app = self.launch()
        self.dashboard.report("opened")
        self.dashboard.flags.add("close")
        self.dashboard.report("closing")
        window = self.display.window_of(app.pid)
        wait_for(lambda: "WebKitWebProces" not in process_names(app.pid),
                 what="the page's web process to end")
        self.assertTrue(app.running())
        press(self.display, window, "ctrl+w")
        self.assertEqual(app.wait(), 0)

    def test_the_find_bar_goes_with_the_page_that_closed(self):
        app = self.launch()
        self.dashboard.report("opened")
        window = self.display.window_of(app.pid)
        press(self.display, window, "ctrl+f")
        wait_showing(self.display, app.pid, "text")
        self.dashboard.flags.add("close")
        self.dashboard.report("closing")
        wait_for(lambda: "WebKitWebProces" not in process_names(app.pid),
                 what="the page's web process to end")
        # Its buttons would act on the page's find state, gone with the page.
        wait_gone(self.display, app.pid, "text")
        self.assertEqual(showing(self.display, app.pid, "push button", "Next match"), [])
        press(self.display, window, "ctrl+w")
        self.assertEqual(app.wait(), 0)


class FullScreen(E2ETest):
    scenario = "fullscreen"

    def test_f11_toggles_full_screen_and_the_pages_own_shows_how_to_leave(self):
        app = self.launch()
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        press(self.display, window, "F11")
        self.assertEqual(self.dashboard.report("key")["key"], "F11")
        wait_for(lambda: self.display.geometry(window) == (1600, 1000), what="full screen")
        # F11 says how to leave, and leaves; so does Esc, which the page leaves.
        wait_showing(self.display, app.pid, "label", "Press F11 to leave full screen")
        self.display.screenshot(self.artifact("fullscreen-f11-hint.png"))
        press(self.display, window, "F11")
        wait_for(lambda: self.display.geometry(window) == (1200, 800), what="the window again")
        wait_gone(self.display, app.pid, "label", "Press F11 to leave full screen")
        press(self.display, window, "F11")
        wait_for(lambda: self.display.geometry(window) == (1600, 1000), what="full screen")
        self.dashboard.drain()
        press(self.display, window, "Escape")
        self.assertEqual(next_key(self.dashboard)["key"], "Escape")
        wait_for(lambda: self.display.geometry(window) == (1200, 800), what="the window again")

        hint = "Press Esc to leave full screen"
        self.assertEqual(showing(self.display, app.pid, "label", hint), [])
        self.display.run("xdotool", "mousemove", "--window", str(window), "60", "95", "click", "1")
        self.assertTrue(self.dashboard.report("fullscreen")["on"])
        wait_for(lambda: self.display.geometry(window) == (1600, 1000), what="the page full screen")
        wait_showing(self.display, app.pid, "label", hint)
        self.display.screenshot(self.artifact("fullscreen-hint.png"))
        # The hint goes by itself.
        wait_gone(self.display, app.pid, "label", hint)
        press(self.display, window, "Escape")
        self.assertFalse(self.dashboard.report("fullscreen")["on"])
        wait_for(lambda: self.display.geometry(window) == (1200, 800), what="the window again")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)

    def test_a_page_taken_out_of_full_screen_needs_a_new_click_to_go_back(self):
        def again(handler, query):
            handler.send_response(302)
            handler.send_header("Location", "/fullscreen?again=1")
            handler.send_header("Content-Length", "0")
            handler.end_headers()
        self.dashboard.routes["/"] = again
        app = self.launch()
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        for key in ("F11", "Escape"):
            with self.subTest(key):
                self.dashboard.drain()
                self.display.run("xdotool", "mousemove", "--window", str(window), "60", "95",
                                 "click", "1")
                self.assertTrue(self.dashboard.report("fullscreen")["on"])
                wait_for(lambda: self.display.geometry(window) == (1600, 1000),
                         what="the page full screen")
                press(self.display, window, key)
                self.assertFalse(self.dashboard.report("fullscreen")["on"])
                # The page asked straight back, with the key's own gesture,
                # and is refused. When its request crosses the setting on its
                # way to the web process, WebKit leaves the request
                # unanswered instead; either way the page stays out.
                try:
                    self.assertFalse(self.dashboard.report("again", timeout=10)["entered"])
                except AssertionError as error:
                    if "no report again" not in str(error):
                        raise
                wait_for(lambda: self.display.geometry(window) == (1200, 800),
                         what="the window again")
                came = []
                while not self.dashboard.reports.empty():
                    came.append(self.dashboard.reports.get_nowait())
                self.assertFalse([r for r in came if r.get("on") or r.get("entered")], came)
        self.assertEqual(self.display.geometry(window), (1200, 800))
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)
