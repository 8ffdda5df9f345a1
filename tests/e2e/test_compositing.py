"""Compositing: off where the machine has no hardware GL, WebKit's own where
it has; WebGL, Web Audio and the page cache work in both. Two test builds,
fixed one way each, run every case on any machine."""

import os
import unittest

import test_window
from harness import E2ETest, wait_for, web_processes

BUILDS = {
    "off": os.environ.get("MORVIK_E2E_UNCOMPOSITED_BINARY", ""),
    "webkit_default": os.environ.get("MORVIK_E2E_COMPOSITED_BINARY", ""),
}
# How the test build itself composites: "detect" asks the machine.
FIXED = os.environ.get("MORVIK_E2E_COMPOSITING", "detect") != "detect"
GREEN = (0, 255, 0, 255)


def compositor_threads(pid):
    """Threads of the web processes under pid that composite the page
    (WebKit's ThreadedCompositor; the kernel keeps the last 15 characters
    of a thread's name)."""
    count = 0
    for process in web_processes(pid):
        try:
            for task in os.listdir(f"/proc/{process}/task"):
                with open(f"/proc/{process}/task/{task}/comm") as f:
                    count += "Compositor" in f.read()
        except OSError:
            pass
    return count


def gpu_device():
    """A device node that could give hardware GL, as the program looks for
    one: a DRM render node or NVIDIA's device, that this user may open."""
    def openable(path):
        return os.access(path, os.R_OK | os.W_OK)
    nodes = os.listdir("/dev/dri") if os.path.isdir("/dev/dri") else []
    return openable("/dev/nvidiactl") or any(
        name.startswith("renderD") and openable(f"/dev/dri/{name}") for name in nodes)


def build_of(test, mode):
    binary = BUILDS[mode]
    if not binary or not os.path.exists(binary):
        test.skipTest(f"the test build with compositing {mode} is not given")
    return binary


class WebGlInBothModes(E2ETest):
    scenario = "webgl"

    def screen_pixel(self, window, x, y):
        width, _, data = self.display.pixels(window)
        offset = (y * width + x) * 3
        return tuple(data[offset:offset + 3])

    def test_a_page_draws_green_reads_it_back_and_shows_it_in_either_mode(self):
        # Off: through WebKit's switch, as Morvik sets it where the quick check
        # finds no GPU, and through the web view's setting alone, as on a
        # machine whose answer comes from the GL probe (the user's "0" keeps
        # the switch away here).
        for mode, switch, composited in (("off", None, False), ("off", "0", False),
                                         ("webkit_default", None, True)):
            with self.subTest(mode=mode, switch=switch):
                app = self.launch(binary=build_of(self, mode),
                                  extra_env={"WEBKIT_DISABLE_COMPOSITING_MODE": switch})
                seen = self.dashboard.report("webgl")
                self.assertTrue(seen["context"], seen)
                self.assertTrue(seen["linked"], seen)
                self.assertEqual(tuple(seen["pixel"]), GREEN, seen)
                self.assertEqual(seen["error"], 0, seen)
                # What the page drew reaches the screen.
                window = self.display.window_of(app.pid)
                wait_for(lambda: self.screen_pixel(window, 48, 48) == GREEN[:3], timeout=15,
                         what=f"the green canvas on the screen ({mode})")
                self.display.screenshot(self.artifact(f"webgl-{mode}-{switch or 'unset'}.png"))
                # The web process composites the page only in WebKit's mode.
                if composited:
                    wait_for(lambda: compositor_threads(app.pid) > 0, what="a compositor thread")
                else:
                    self.assertEqual(compositor_threads(app.pid), 0)
                app.kill()


class MachineDecides(E2ETest):
    """The test build when it asks the machine, as the program does."""

    def setUp(self):
        if FIXED:
            self.skipTest("this build tree fixes the test build's compositing")
        super().setUp()

    def loaded_compositor_threads(self, **kw):
        app = self.launch(**kw)
        self.dashboard.report("loaded")
        # A frame has been painted by the time the window shows content.
        window = self.display.window_of(app.pid)
        wait_for(lambda: self.display.viewable(window), what="the window")
        count = compositor_threads(app.pid)
        app.kill()
        return count

    def test_mesas_software_switch_turns_compositing_off_on_any_machine(self):
        self.assertEqual(self.loaded_compositor_threads(
            extra_env={"LIBGL_ALWAYS_SOFTWARE": "1"}), 0)

    def test_without_a_gpu_device_compositing_is_off(self):
        if gpu_device():
            self.skipTest("this machine has a GPU device; its GL renderer decides")
        self.assertEqual(self.loaded_compositor_threads(extra_env={"LIBGL_ALWAYS_SOFTWARE": None}),
                         0)


# The web view's settings, as the window suite checks them, in each build.
class PageSettingsUncomposited(test_window.PageSettings):
    def launch(self, **kw):
        return super().launch(binary=build_of(self, "off"), **kw)


class PageSettingsComposited(test_window.PageSettings):
    def launch(self, **kw):
        return super().launch(binary=build_of(self, "webkit_default"), **kw)


if __name__ == "__main__":
    unittest.main()
