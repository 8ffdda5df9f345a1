"""A dashboard that takes memory without end, in the test build whose web
process may use only a small amount of it: WebKit stops the web process at the
limit, Morvik's own page says why in words, Reload brings the dashboard back
with everything it had stored, and the window keeps repainting and closes with
status 0. Morvik's page is read as a screen reader reads it: WebDriver's
session ends with the stopped web process."""

import os
import shutil
import tempfile
import time

from harness import Dashboard, E2ETest, network_processes, pss_kib, wait_for, web_processes
from screen_reader import find, page_objects

MEMORY_MORVIK = os.environ.get("MORVIK_E2E_MEMORY_BINARY", "")
LIMIT_MIB = int(os.environ.get("MORVIK_E2E_MEMORY_LIMIT_MIB", "0"))
# The page takes 64 MiB a second. WebKit measures the web process every 5 s
# and goes by a measurement up to a second old, so the page is stopped within
# about 7 s of crossing the limit: 448 MiB further.
OVERSHOOT_MIB = 512
HEADING = "The dashboard used too much memory and was stopped"


class MemoryTest(E2ETest):
    scenario = "memory_hog"

    def setUp(self):
        super().setUp()
        if not MEMORY_MORVIK or not os.path.exists(MEMORY_MORVIK) or not LIMIT_MIB:
            self.skipTest("the build with a small memory limit is not given")

    def morviks_page(self, pid):
        """Morvik's page as a screen reader finds it, once it is shown."""
        objects = page_objects(self.display.env, pid)
        headings = find(objects, "heading")
        return objects if headings and headings[0]["name"] == HEADING else None

    def taken_until_stopped(self, app):
        """What the page reported it took until Morvik's page took its place,
        and that page as a screen reader finds it."""
        taken = []

        def stopped():
            while not self.dashboard.reports.empty():
                report = self.dashboard.reports.get_nowait()
                if report.get("kind") == "taken":
                    taken.append(report["mib"])
            return self.morviks_page(app.pid)

        objects = wait_for(stopped, timeout=40, step=0.3,
                           what=f"Morvik's page saying {HEADING!r}")
        return taken, objects


class MemoryCeiling(MemoryTest):
    def window_frames(self, window, count=2, gap=0.6):
        """`count` captures of the window's content, `gap` seconds apart."""
        frames = []
        for i in range(count):
            if i:
                time.sleep(gap)
            frames.append(self.display.pixels(window)[2])
        return frames

    def page_requests(self):
        return len([p for p, _ in self.dashboard.requests if p == "/"])

    def test_a_page_that_takes_memory_without_end_is_stopped_at_the_limit(self):
        data_home = tempfile.mkdtemp(prefix="morvik-memory-")
        self.addCleanup(shutil.rmtree, data_home, True)
        app = self.launch(binary=MEMORY_MORVIK, data_home=data_home)
        window = self.display.window_of(app.pid)
        self.assertEqual(self.dashboard.report("loaded")["found"],
                         {"cookie": "", "local": None, "record": None})
        self.dashboard.report("stored")
        hog = web_processes(app.pid)
        ui_before = pss_kib([app.pid])

        # While the page grows, the window keeps showing its count go up:
        # the window process composites every new frame.
        first, second = self.window_frames(window)
        self.assertNotEqual(first, second, "the window did not repaint while the page grew")

        taken, objects = self.taken_until_stopped(app)
        self.assertTrue(taken, "the page reported nothing it took")
        self.assertLess(max(taken), LIMIT_MIB + OVERSHOOT_MIB, taken)
        self.assertFalse(set(hog) & set(web_processes(app.pid)), "the web process was not stopped")
        # The words, and a way back that waits for the user.
        paragraphs = [o["text"] for o in find(objects, "paragraph")]
        self.assertIn("kept taking memory until it reached the limit Morvik sets", paragraphs[0])
        buttons = find(objects, "push button")
        self.assertEqual([b["name"] for b in buttons], ["Reload"])
        self.assertEqual(self.page_requests(), 1, "the page was loaded again by itself")
        self.display.screenshot(self.artifact("memory-ceiling-stopped.png"))
        # The window process did not take the page's memory on.
        self.assertLess(pss_kib([app.pid]) - ui_before, 64 * 1024)
        self.assertEqual(self.display.title(window), "Morvik")

        # Reload, clicked as a user clicks it: the dashboard is back, with
        # everything it had stored before it was stopped.
        button = buttons[0]
        self.display.run("xdotool", "mousemove", "--sync", str(button["x"] + button["width"] // 2),
                         str(button["y"] + button["height"] // 2), "click", "1")
        back = self.dashboard.report("loaded")
        self.assertEqual(back["title"], "Morvik test dashboard")
        self.assertEqual(back["found"],
                         {"cookie": "kept=cookie", "local": "local", "record": "record"})
        self.assertEqual(self.page_requests(), 2)

        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class NetworkProcessCeiling(MemoryTest):
    """A dashboard that keeps Blobs without end grows WebKit's network
    process, where their bytes are kept, not its web process: that process
    is held to the same ceiling, and once it is stopped the memory it held
    is the machine's again."""

    scenario = "blob_flood"

    def test_blobs_without_end_stop_the_network_process_at_the_limit(self):
        app = self.launch(binary=MEMORY_MORVIK)
        self.dashboard.report("loaded")
        first = wait_for(lambda: network_processes(app.pid), what="the network process")
        kept = []

        def ended():
            while not self.dashboard.reports.empty():
                report = self.dashboard.reports.get_nowait()
                self.assertNotEqual(report.get("kind"), "capped", f"no ceiling: {report}")
                if report.get("kind") == "kept":
                    kept.append(report["mib"])
            return not set(first) & set(network_processes(app.pid))

        wait_for(ended, timeout=90, step=0.3, what="the network process to be stopped")
        after = (pss_kib(network_processes(app.pid)) // 1024, pss_kib(web_processes(app.pid)) // 1024)
        print(f"network process stopped with {max(kept or [0])} MiB kept in Blobs; "
              f"then network {after[0]} MiB, web {after[1]} MiB (limit {LIMIT_MIB} MiB)")
        self.assertTrue(kept, "the page kept nothing")
        self.assertLess(max(kept), LIMIT_MIB + OVERSHOOT_MIB, kept)
        # What the stopped process held is given back: the network process
        # that carries on (WebKit starts another) and the web processes hold
        # no more than the limit and a margin.
        self.assertLess(after[0], LIMIT_MIB + 64)
        self.assertLess(after[1], LIMIT_MIB + 64)
        self.display.screenshot(self.artifact("memory-ceiling-network.png"))
        window = self.display.window_of(app.pid)
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class FastHog(Dashboard):
    """The page taking 64 MiB every 62 ms: a gigabyte a second."""

    def __init__(self):
        super().__init__("memory_hog")

    def transform(self, path, body):
        if path.endswith("memory_hog.html"):
            line = b"const STEP_MIB = 16, EVERY_MS = 250, CAP_MIB = 1536"
            assert line in body
            return body.replace(line, b"const STEP_MIB = 64, EVERY_MS = 62, CAP_MIB = 2048")
        return body


class FastRunaway(MemoryTest):
    dashboard_class = FastHog

    def test_a_page_taking_a_gigabyte_a_second_ends_within_a_gigabyte_of_the_limit(self):
        app = self.launch(binary=MEMORY_MORVIK)
        self.dashboard.report("loaded")
        self.dashboard.report("stored")
        hog = web_processes(app.pid)
        taken, objects = self.taken_until_stopped(app)
        self.assertTrue(taken, "the page reported nothing it took")
        self.assertLess(max(taken), LIMIT_MIB + 1024, taken)
        self.assertFalse(set(hog) & set(web_processes(app.pid)), "the web process was not stopped")
        self.assertEqual([b["name"] for b in find(objects, "push button")], ["Reload"])
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)
