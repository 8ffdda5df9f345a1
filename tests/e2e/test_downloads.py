"""Downloads in the real window: every file kept under a name of its own in
the user's download folder, a bar at the bottom of the window that shows
them, and nothing saved that the page started by itself until the user says
so. The programs the bar's buttons start are stand-ins that record what they
are given."""

import os
import re
import signal
import subprocess
import threading
import time
import unittest

from accessible import click, wait_gone, wait_showing, widgets
from desktop_programs import DesktopTest
from harness import PORT, network_processes, process_tree, wait_for

FILE_MANAGER = os.environ.get("MORVIK_FILE_MANAGER", "")

SEVERAL = f"http://127.0.0.1:{PORT} wants to download several files"
ALONE = "The page started this download by itself (11 bytes). Save it?"
BROKEN_SIZE = 1_000_000
SLOW_CHUNK = 64 * 1024
STALLED_SIZE = 4 * 1024 * 1024


class DownloadsTest(DesktopTest):
    scenario = "downloads"
    programs = {"viewer": ["text/csv"], "folders": ["inode/directory"]}
    # Where the page's links are (x, y inside the window).
    ATTACHMENT, BROKEN, SLOW, ATTRIBUTE, STALLED = ((100, 30), (100, 110), (100, 190),
                                                    (100, 270), (100, 350))

    def setUp(self):
        super().setUp()
        self.served = {}
        self.slow_stop = threading.Event()
        self.addCleanup(self.slow_stop.set)
        routes = self.dashboard.routes
        routes["/attachment"] = self.attachment
        routes["/plain.csv"] = lambda handler, query: self.send(handler, b"x,y\n1,2\n",
                                                                 "text/csv", None)
        routes["/broken"] = self.broken
        routes["/slow"] = self.slow
        routes["/stalled"] = self.stalled

    def count(self, path):
        self.served[path] = self.served.get(path, 0) + 1
        return self.served[path]

    @staticmethod
    def send(handler, body, content_type, filename, length=None):
        handler.send_response(200)
        handler.send_header("Content-Type", content_type)
        handler.send_header("Content-Length", str(len(body) if length is None else length))
        if filename:
            handler.send_header("Content-Disposition", f'attachment; filename="{filename}"')
        handler.end_headers()
        handler.wfile.write(body)

    def attachment(self, handler, query):
        n = self.count("/attachment")
        self.send(handler, f"download {n}\n".encode(), "text/csv", query.get("name", "report.csv"))

    def broken(self, handler, query):
        """The first time, the server goes away a fifth of the way in; after
        that the file comes whole."""
        if self.count("/broken") > 1:
            return self.send(handler, b"b" * BROKEN_SIZE, "application/octet-stream", "broken.bin")
        self.send(handler, b"b" * (BROKEN_SIZE // 5), "application/octet-stream", "broken.bin",
                  length=BROKEN_SIZE)
        handler.wfile.flush()
        handler.close_connection = True
        handler.connection.shutdown(2)

    def slow(self, handler, query):
        """A large file that trickles in until the client lets go."""
        total = 10_000 * SLOW_CHUNK
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Length", str(total))
        handler.send_header("Content-Disposition", 'attachment; filename="slow.bin"')
        handler.end_headers()
        try:
            while not self.slow_stop.is_set():
                handler.wfile.write(b"s" * SLOW_CHUNK)
                handler.wfile.flush()
                time.sleep(0.05)
        except OSError:
            pass

    def stalled(self, handler, query):
        """The first time, an eighth of the file and then nothing until the
        test ends; after that the file comes whole."""
        first = self.count("/stalled") == 1
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Length", str(STALLED_SIZE))
        handler.send_header("Content-Disposition", 'attachment; filename="stalled.bin"')
        handler.end_headers()
        try:
            handler.wfile.write(b"t" * (STALLED_SIZE // 8 if first else STALLED_SIZE))
            handler.wfile.flush()
            if first:
                self.slow_stop.wait()
        except OSError:
            pass

    def folder(self, *parts):
        return os.path.join(self.home, *parts)

    def files(self, folder=None):
        folder = folder or self.folder("Downloads")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def read(self, name, folder=None):
        with open(os.path.join(folder or self.folder("Downloads"), name)) as f:
            return f.read()

    def wait_for_files(self, names, folder=None):
        """Waits until the folder holds exactly `names` (no temporary file)."""
        wait_for(lambda: self.files(folder) == sorted(names), what=f"the files {names}")


class KeepingEveryFile(DownloadsTest):
    def test_three_downloads_of_one_name_keep_every_file_and_the_one_already_there(self):
        os.makedirs(self.folder("Downloads"))
        with open(self.folder("Downloads", "report.csv"), "w") as f:
            f.write("mine\n")
        app, window = self.start()
        expected = ["report.csv"]
        for n in (1, 2, 3):
            self.click_page(window, *self.ATTACHMENT)
            if n == 2:
                # A second download of the page asks once, whoever started it.
                self.wait_for_label(SEVERAL)
                self.click_button("Allow")
            expected.append(f"report ({n}).csv")
            self.wait_for_files(expected)
            self.wait_for_label(f"report ({n}).csv")
        self.assertEqual(self.read("report.csv"), "mine\n")
        for n in (1, 2, 3):
            self.assertEqual(self.read(f"report ({n}).csv"), f"download {n}\n")
        self.assertEqual(self.labels().count("Saved in Downloads (11 bytes)"), 3)
        self.assertNotIn(SEVERAL, self.labels())
        self.display.screenshot(self.artifact("download-bar.png"))
        self.no_other_window(app)
        # The bar goes with the window, quietly.
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)
        self.assertEqual(app.stderr(), "")

    def test_download_linked_file_saves_without_a_question(self):
        app, window = self.start()
        self.click_page(window, *self.ATTACHMENT, button=3)
        self.click_button("Download Linked File", role="menu item")
        self.wait_for_files(["report.csv"])
        self.wait_for_label("Saved in Downloads (11 bytes)")
        self.assertEqual(self.buttons("Save"), [])

    def test_the_download_folder_is_the_desktops_and_never_the_bare_home(self):
        # (user-dirs.dirs line, the folder downloads go to)
        cases = [
            ("$HOME", ("Downloads",)),
            ("$HOME/Incoming", ("Incoming",)),
        ]
        for line, folder in cases:
            with self.subTest(line):
                app, window = self.start(user_dirs=line)
                self.click_page(window, *self.ATTRIBUTE)
                self.wait_for_files(["plain.csv"], self.folder(*folder))
                self.assertEqual(self.read("plain.csv", self.folder(*folder)), "x,y\n1,2\n")
                self.assertNotIn("plain.csv", os.listdir(self.home))
                app.kill()
                app.wait()
                subprocess.run(["rm", "-rf", self.folder(*folder)])


class BrokenAndCancelled(DownloadsTest):
    def test_a_broken_download_leaves_nothing_says_why_and_retry_fetches_it_whole(self):
        app, window = self.start()
        self.click_page(window, *self.BROKEN)
        self.wait_for_label("Failed: the connection broke off before the end. Nothing was kept.")
        self.assertEqual(self.files(), [])
        self.display.screenshot(self.artifact("download-broken.png"))
        self.click_button("Retry")
        self.wait_for_files(["broken.bin"])
        self.assertEqual(os.path.getsize(self.folder("Downloads", "broken.bin")), BROKEN_SIZE)
        self.wait_for_label("Saved in Downloads (1.0 MB)")
        self.assertEqual(self.buttons("Retry"), [])

    def test_a_failed_row_stays_when_newer_downloads_push_out_finished_ones(self):
        app, window = self.start()
        failed = "Failed: the connection broke off before the end. Nothing was kept."
        self.click_page(window, *self.BROKEN)
        self.wait_for_label(failed)
        names = ["report.csv"] + [f"report ({n}).csv" for n in range(1, 6)]
        for count in range(1, 7):
            self.click_page(window, *self.ATTACHMENT)
            if count == 1:
                # The page's second download: the site may download several.
                self.wait_for_label(SEVERAL)
                self.click_button("Allow")
            self.wait_for_files(names[:count])
            wait_for(lambda: len([t for t in self.labels() if t.startswith("Saved in")])
                     == min(count, 4), what=f"{min(count, 4)} saved rows")
        # Six saved after the failed one: the oldest saved made room, the
        # failed one stayed.
        self.assertIn(failed, self.labels())
        shown = [t for t in self.labels() if t.endswith(".csv") and "//" not in t]
        self.assertEqual(shown, names[2:])
        # The row's buttons stand in one column: the right edges line up.
        retry = self.buttons("Retry")[0]
        folders = self.buttons("Show in folder")
        edges = {x + w for x, _, w, _ in folders}
        self.assertEqual(len(edges), 1, folders)
        dismiss = self.buttons("Dismiss")
        self.assertEqual(len({x + w for x, _, w, _ in dismiss}), 1, dismiss)
        self.assertLess(retry[0] + retry[2], dismiss[0][0] + 1)
        self.display.screenshot(self.artifact("downloads-failed-kept.png"))

        # Clear takes the finished rows and leaves the failed one.
        self.click_button("Clear")
        wait_for(lambda: not [t for t in self.labels() if t.startswith("Saved in")],
                 what="the finished rows to go")
        self.assertIn(failed, self.labels())
        self.assertEqual(self.buttons("Clear"), [])

    def test_a_screen_reader_hears_each_rows_buttons_name_its_file(self):
        app, window = self.start()
        self.click_page(window, *self.BROKEN)
        self.wait_for_label("Failed: the connection broke off before the end. Nothing was kept.")
        self.click_page(window, *self.ATTACHMENT)
        self.wait_for_label(SEVERAL)
        self.click_button("Allow")
        self.wait_for_label("Saved in Downloads (11 bytes)")
        self.click_page(window, *self.SLOW)
        wait_for(lambda: self.buttons("Cancel"), what="the running row's Cancel")
        # Read in the tree's order, as a screen reader goes through the bar:
        # each button says what it does to which file (the screenshot shows
        # the short word).
        read = [w for w in widgets(self.display, app.pid)
                if w["showing"] and w["role"] == "push button" and w["name"] != "Clear"]
        self.assertEqual([w["name"] for w in read],
                         ["Retry broken.bin", "Dismiss broken.bin",
                          "Open report.csv", "Show report.csv in folder", "Dismiss report.csv",
                          "Cancel slow.bin"])
        self.display.screenshot(self.artifact("downloads-named-buttons.png"))
        self.click_button("Cancel", file="slow.bin")
        self.wait_for_label("Cancelled. Nothing was kept.")

    def test_cancel_stops_a_long_download_and_leaves_nothing(self):
        app, window = self.start()
        self.click_page(window, *self.SLOW)
        # A long one shows how far it is.
        wait_for(lambda: self.accessibility.widgets("progress bar"), step=0.2,
                 what="the progress bar")
        self.assertTrue(any(re.search(r" of 655\.4 MB(, .+ left)?$", text)
                            for text in self.labels()))
        # Once its rate is known, it says how long it still needs.
        wait_for(lambda: any(re.search(r" of 655\.4 MB, \d+ (seconds|minutes?|hours?) left$", t)
                             for t in self.labels()), what="the time left")
        # Only temporary files beside the name it will get (WebKit's own
        # intermediate one among them), never the name itself.
        temporary = self.files()
        self.assertTrue(temporary)
        for name in temporary:
            self.assertRegex(name, r"^slow\.bin\.\w{6}\.part(\.wkdownload)?$")
        self.display.screenshot(self.artifact("download-progress.png"))
        self.click_button("Cancel")
        self.wait_for_label("Cancelled. Nothing was kept.")
        self.assertEqual(self.files(), [])
        self.click_button("Dismiss")
        wait_for(lambda: not self.labels(), what="the bar to go")


class NetworkProcessEnds(DownloadsTest):
    def test_a_download_whose_network_process_ends_fails_and_retry_saves_it_whole(self):
        app, window = self.start()
        self.click_page(window, *self.STALLED)
        self.wait_for_label("524.3 kB of 4.2 MB")
        self.assertTrue(self.files())
        carriers = network_processes(app.pid)
        self.assertTrue(carriers)
        for pid in carriers:
            os.kill(pid, signal.SIGKILL)
        self.wait_for_label("Failed: Morvik's network process stopped. Nothing was kept.",
                            timeout=10)
        self.assertEqual(self.files(), [])
        self.assertEqual(self.buttons("Cancel"), [])
        self.display.screenshot(self.artifact("download-network-process-ended.png"))
        self.click_button("Retry")
        self.wait_for_files(["stalled.bin"])
        self.assertEqual(os.path.getsize(self.folder("Downloads", "stalled.bin")), STALLED_SIZE)
        self.wait_for_label("Saved in Downloads (4.2 MB)")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class InterruptedRun(DownloadsTest):
    INTERRUPTED = ("Interrupted: Morvik stopped before the download was complete. "
                   "Nothing was kept.")

    def test_a_run_killed_mid_download_leaves_nothing_and_the_next_says_so_once(self):
        # Files of the user's that only look like a download's are kept.
        os.makedirs(self.folder("Downloads"))
        mine = ["keep.txt", "mine.bin.Ab12Cd.part", "mine.bin.Ab12Cd.part.wkdownload"]
        for name in mine:
            with open(self.folder("Downloads", name), "w") as f:
                f.write("mine\n")
        app, window = self.start()
        self.click_page(window, *self.STALLED)
        self.wait_for_label("524.3 kB of 4.2 MB")
        left = sorted(set(self.files()) - set(mine))
        self.assertTrue(left)
        # Every process of Morvik's at once, as a power cut would.
        for pid in process_tree(app.pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        app.wait()
        self.assertEqual(self.files(), sorted(mine + left))

        app, window = self.start()
        self.wait_for_label(self.INTERRUPTED)
        self.assertIn("stalled.bin", self.labels())
        self.assertEqual(self.files(), sorted(mine))
        self.display.screenshot(self.artifact("download-interrupted.png"))
        self.click_button("Retry")
        self.wait_for_files(mine + ["stalled.bin"])
        self.assertEqual(os.path.getsize(self.folder("Downloads", "stalled.bin")), STALLED_SIZE)
        self.wait_for_label("Saved in Downloads (4.2 MB)")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)

        # Said once: the bar's rows are there before the page has loaded.
        app, window = self.start()
        self.assertNotIn(self.INTERRUPTED, self.labels())
        self.assertEqual(self.buttons("Retry"), [])


class ClosingWhileDownloading(DownloadsTest):
    QUESTION = "A download is still running"

    def test_closing_asks_stay_keeps_it_and_cancel_leaves_nothing_and_exits_zero(self):
        app, window = self.start()
        self.click_page(window, *self.STALLED)
        self.wait_for_label("524.3 kB of 4.2 MB")
        # (how the user asks to close, how the user answers Stay)
        stay_by_click = lambda: click(self.display, wait_showing(self.display, app.pid,
                                                                 "push button", "Stay"))
        stay_by_enter = lambda: self.display.run("xdotool", "key", "Return")
        cases = [(lambda: self.display.close_window(window), stay_by_click),
                 (lambda: self.display.run("xdotool", "key", "--clearmodifiers", "ctrl+q"),
                  stay_by_enter)]
        for i, (close, stay) in enumerate(cases):
            with self.subTest(case=i):
                self.display.run("xdotool", "windowactivate", "--sync", str(window))
                close()
                wait_showing(self.display, app.pid, "label", self.QUESTION)
                wait_showing(self.display, app.pid, "push button", "Cancel download and close")
                if i == 0:
                    self.display.screenshot(self.artifact("download-close-question.png"))
                stay()
                wait_gone(self.display, app.pid, "label", self.QUESTION)
                self.assertTrue(app.running())
                self.assertTrue(self.display.viewable(window))
                self.assertTrue(self.buttons("Cancel"))
                self.assertTrue(self.files())
        self.display.close_window(window)
        click(self.display, wait_showing(self.display, app.pid, "push button",
                                         "Cancel download and close"))
        self.assertEqual(app.wait(), 0)
        self.assertEqual(self.files(), [])

    def test_once_the_download_is_over_the_window_closes_at_once(self):
        app, window = self.start()
        self.click_page(window, *self.STALLED)
        self.wait_for_label("524.3 kB of 4.2 MB")
        self.click_button("Cancel")
        self.wait_for_label("Cancelled. Nothing was kept.")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class UnaskedDownloads(DownloadsTest):
    def test_a_download_the_page_starts_alone_is_asked_about_and_block_holds_for_the_page(self):
        # Two downloads from timers: one question, the other refused.
        self.start_at("/downloads?unasked=2")
        app, window = self.start()
        self.dashboard.report("started")
        self.dashboard.report("started")
        self.wait_for_label(SEVERAL)
        self.assertEqual(self.labels().count(SEVERAL), 1)
        self.assertEqual(len(self.buttons("Allow")), 1)
        self.display.screenshot(self.artifact("download-question.png"))
        self.click_button("Block")
        wait_for(lambda: SEVERAL not in self.labels(), what="the question to go")
        self.assertEqual(self.files(), [])
        # Blocked for the page: what the user clicks on it is not saved either.
        self.click_page(window, *self.ATTACHMENT)
        wait_for(lambda: self.served.get("/attachment") == 3, what="the third download served")
        self.assertEqual(self.files(), [])
        self.assertEqual(self.buttons("Allow") + self.buttons("Save"), [])

    def test_allow_keeps_what_a_navigation_from_a_timer_downloads(self):
        self.start_at("/downloads?navigate=1")
        app, window = self.start()
        self.wait_for_label(SEVERAL)
        self.assertEqual(self.files(), [])
        self.click_button("Allow")
        self.wait_for_files(["navigated.csv"])
        self.assertEqual(self.read("navigated.csv"), "download 1\n")
        # The page is still the dashboard's.
        self.assertEqual(self.dashboard.requests.count(("/downloads", "")), 1)


class HostilePage(DownloadsTest):
    FLOOD = (100, 430)

    def test_one_click_on_a_hundred_downloads_saves_one_file_and_asks_once(self):
        app, window = self.start()
        self.click_page(window, *self.FLOOD)
        self.dashboard.report("flooded")
        self.wait_for_label(SEVERAL)
        wait_for(lambda: len(self.files()) == 1 and not self.files()[0].endswith(".part"),
                 what="one file saved")
        wait_for(lambda: self.served.get("/attachment", 0) >= 100, what="every frame's download")
        self.display.screenshot(self.artifact("download-flood.png"))
        self.assertEqual(self.labels().count(SEVERAL), 1)
        self.assertEqual(len(self.buttons("Allow")), 1)
        self.assertEqual(self.buttons("Save"), [])
        self.click_button("Block")
        wait_for(lambda: SEVERAL not in self.labels(), what="the question to go")
        self.assertEqual(len(self.files()), 1, self.files())
        self.assertEqual(self.labels().count("Saved in Downloads (11 bytes)")
                         + self.labels().count("Saved in Downloads (7 bytes)"), 1)

    def region(self, x, y):
        """The screen's pixels around (x, y)."""
        return subprocess.run(["import", "-window", "root", "-crop", f"24x8+{x - 12}+{y - 4}",
                               "-depth", "8", "rgb:-"], env=self.display.env,
                              capture_output=True).stdout

    def test_clicks_under_a_timer_started_download_save_nothing(self):
        self.start_at("/downloads?flagged=3")
        app, window = self.start()
        # The page is allowed several files; its first one is saved.
        self.dashboard.flags.add("go-0")
        self.wait_for_label(SEVERAL)
        self.click_button("Allow")
        self.wait_for_files(["timer-0.csv"])
        # Where the page's next question comes, its Save button.
        self.dashboard.flags.add("go-1")
        self.wait_for_label(ALONE)
        x, y, width, height = wait_for(lambda: self.buttons("Save", sensitive=True),
                                       what="the Save button")[0]
        self.click_button("Cancel")
        wait_for(lambda: not self.buttons("Save"), what="the question to go")
        spot = (x + width // 2, y + height // 2)
        before = self.region(*spot)

        # The user clicks there as fast as they can while the page brings
        # its next question up under the pointer; a few clicks land on it.
        landed = []

        def clicking():
            while len(landed) < 3:
                self.display.run("xdotool", "mousemove", str(spot[0]), str(spot[1]), "click", "1")
                if landed or self.region(*spot) != before:
                    landed.append(True)

        clicker = threading.Thread(target=clicking)
        clicker.start()
        self.dashboard.flags.add("go-2")
        clicker.join(timeout=60)
        self.assertEqual(len(landed), 3)
        self.wait_for_label(ALONE)
        self.assertEqual(self.files(), ["timer-0.csv"])
        self.click_button("Cancel")
        wait_for(lambda: not self.buttons("Save"), what="the question to go")
        self.assertEqual(self.files(), ["timer-0.csv"])


class BarButtons(DownloadsTest):
    def saved_report(self):
        app, window = self.start()
        self.click_page(window, *self.ATTACHMENT)
        self.wait_for_files(["report.csv"])
        self.wait_for_label("Saved in Downloads (11 bytes)")
        return app, window

    def test_open_and_show_in_folder_start_the_desktops_programs(self):
        if not FILE_MANAGER:
            self.skipTest("MORVIK_FILE_MANAGER is not set")
        record = self.folder("records", "file-manager")
        manager = subprocess.Popen([FILE_MANAGER, record], env=self.display.env,
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(manager.stdout.close)
        self.addCleanup(manager.wait)
        self.addCleanup(manager.kill)
        self.assertEqual(manager.stdout.readline().strip(), "ready")
        self.saved_report()
        report = self.folder("Downloads", "report.csv")
        self.click_button("Open")
        self.assertEqual(self.desktop.wait_for_call("viewer"), [report])
        self.click_button("Show in folder")
        wait_for(lambda: os.path.exists(record), what="the file manager's record")
        with open(record) as f:
            self.assertEqual(f.read(), "file://" + report + "\n")
        self.assertEqual(self.desktop.calls("folders"), [])

    def test_without_a_file_manager_show_in_folder_opens_the_folder(self):
        self.saved_report()
        self.click_button("Show in folder")
        self.assertEqual(self.desktop.wait_for_call("folders"), [self.folder("Downloads")])
        # The row says why no file shows selected, and where it is.
        self.wait_for_label("Saved in Downloads (11 bytes). No file manager answered; "
                            f"the folder is {self.folder('Downloads')}")
        self.click_button("Dismiss")
        wait_for(lambda: not self.labels(), what="the bar to go")

    def test_open_says_so_in_the_row_when_no_program_opens_the_file(self):
        self.dashboard.routes["/attachment"] = lambda handler, query: self.send(
            handler, b"solid part\nendsolid part\n", "model/stl", "part.stl")
        app, window = self.start()
        self.click_page(window, *self.ATTACHMENT)
        self.wait_for_files(["part.stl"])
        self.wait_for_label("Saved in Downloads (25 bytes)")
        self.click_button("Open")
        self.wait_for_label("Saved in Downloads (25 bytes). "
                            "No program on this computer opens STL files")
        self.display.screenshot(self.artifact("downloads-no-program.png"))


if __name__ == "__main__":
    unittest.main()
