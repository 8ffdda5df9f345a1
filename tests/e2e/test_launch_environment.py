"""What Morvik sets in its own environment stays with it: where it turns
WebKit's compositing off for itself, keeps the page's buffers in shared
memory with it and answers WebKit's GPU questions itself, its web processes
run with the switches, while the programs
it starts for the user (the browser a link goes to, the mail client, the
folder a download is shown in) get the user's environment: without the
switches, or with the user's own values when the user set them."""

import os
import unittest

from harness import wait_for, web_processes
from test_downloads import DownloadsTest
from test_links import LinksTest

SWITCH = "WEBKIT_DISABLE_COMPOSITING_MODE"
SHARED_MEMORY = "WEBKIT_DMABUF_RENDERER_FORCE_SHM"
RENDER_DEVICE = "WEBKIT_WEB_RENDER_DEVICE_FILE"
NVIDIA_CHECK = "WEBKIT_FORCE_DMABUF_RENDERER"
SWITCHES = (SWITCH, SHARED_MEMORY, RENDER_DEVICE, NVIDIA_CHECK)
# The build that turns compositing off on any machine, as Morvik does on a
# machine without hardware GL, and the one that keeps WebKit's default.
UNCOMPOSITED = os.environ.get("MORVIK_E2E_UNCOMPOSITED_BINARY", "")
COMPOSITED = os.environ.get("MORVIK_E2E_COMPOSITED_BINARY", "")
EXTERNAL = "https://example.invalid/help?from=morvik"


def environment_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        return dict(entry.decode("utf-8", "replace").partition("=")[::2]
                    for entry in f.read().split(b"\0") if entry)


class LaunchedPrograms(LinksTest):
    # (build, the user's values of the switches, what the web processes get,
    # what the browser and the mail client get), each as (compositing switch,
    # shared-memory switch, render node, NVIDIA check's switch); None: no
    # such variable.
    NODE = "/dev/dri/renderD128"
    CASES = [
        ("uncomposited", (None,) * 4, ("1", "1", "/dev/null", "1"), (None,) * 4),
        ("uncomposited", ("1", None, None, None), ("1", None, None, None), ("1", None, None, None)),
        ("uncomposited", ("0", None, None, None), ("0", None, None, None), ("0", None, None, None)),
        ("uncomposited", (None, "0", None, None), ("1", "0", None, None), (None, "0", None, None)),
        ("uncomposited", (None, None, NODE, None), ("1", "1", NODE, None), (None, None, NODE, None)),
        ("uncomposited", (None, None, None, "0"), ("1", "1", None, "0"), (None, None, None, "0")),
        ("composited", (None,) * 4, (None,) * 4, (None,) * 4),
    ]

    def build(self, name):
        binary = {"uncomposited": UNCOMPOSITED, "composited": COMPOSITED}[name]
        if not binary or not os.path.exists(binary):
            self.skipTest(f"the {name} test build is not given")
        return binary

    def test_web_processes_keep_the_switch_and_started_programs_get_the_users_environment(self):
        for round_, (build, users, web, started) in enumerate(self.CASES, 1):
            with self.subTest(build=build, users=users):
                binary = self.build(build)
                self.launch = lambda binary=binary, **kw: LinksTest.launch(self, binary=binary,
                                                                             **kw)
                app, window = self.start(extra_env=dict(zip(SWITCHES, users)))
                views = wait_for(lambda: web_processes(app.pid), what="a web process")
                for pid in views:
                    environment = environment_of(pid)
                    self.assertEqual(tuple(environment.get(name) for name in SWITCHES), web, pid)
                self.click_row(window, "blank")
                self.assertEqual(self.desktop.wait_for_call("browser", round_), [EXTERNAL])
                self.click_row(window, "mailto")
                self.desktop.wait_for_call("mail", round_)
                for program in ("browser", "mail"):
                    environment = self.desktop.environments(program)[round_ - 1]
                    self.assertEqual(tuple(environment.get(name) for name in SWITCHES), started,
                                     program)
                    # The rest of the user's environment is there.
                    self.assertEqual(environment.get("HOME"), self.home, program)
                app.kill()



class ProgramsForDownloads(DownloadsTest):
    def test_the_viewer_and_the_folder_get_the_users_environment(self):
        if not UNCOMPOSITED or not os.path.exists(UNCOMPOSITED):
            self.skipTest("the uncomposited test build is not given")
        self.launch = lambda **kw: DownloadsTest.launch(self, binary=UNCOMPOSITED, **kw)
        app, window = self.start(extra_env={name: None for name in SWITCHES})
        self.click_page(window, *self.ATTACHMENT)
        self.wait_for_files(["report.csv"])
        self.wait_for_label("Saved in Downloads (11 bytes)")
        self.click_button("Open")
        self.desktop.wait_for_call("viewer")
        # No file manager answers here: the folder goes to the folders' program.
        self.click_button("Show in folder")
        self.desktop.wait_for_call("folders")
        for program in ("viewer", "folders"):
            environment = self.desktop.environments(program)[0]
            for name in SWITCHES:
                self.assertIsNone(environment.get(name), (program, name))
            self.assertEqual(environment.get("HOME"), self.home, program)


if __name__ == "__main__":
    unittest.main()
