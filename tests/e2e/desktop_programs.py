"""Stand-in desktop programs for the hand-off and download tests: each is a
desktop file and a default in mimeapps.list, in the test's own data and
config folders, whose program records the argument it is given."""

import json
import os
import shutil
import sys
import tempfile

from accessible import Accessibility
from harness import E2ETest, end_processes_naming, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
RECORDER = os.path.join(HERE, "record_program.py")
# What a screen reader hears for a download row's buttons: the label with the
# row's file in it.
ROW_BUTTONS = {"Save": "Save {}", "Cancel": "Cancel {}", "Open": "Open {}",
               "Show in folder": "Show {} in folder", "Retry": "Retry {}",
               "Dismiss": "Dismiss {}"}


class DesktopPrograms:
    """Registers `programs`, {name: [MIME types]}, as the defaults for those
    types under `data_home` (applications/) and `config_home`
    (mimeapps.list); their records go to `folder`."""

    def __init__(self, data_home, config_home, folder, programs):
        self.folder = folder
        applications = os.path.join(data_home, "applications")
        os.makedirs(applications, exist_ok=True)
        os.makedirs(config_home, exist_ok=True)
        defaults = []
        for name, types in programs.items():
            desktop_id = f"morvik-test-{name}.desktop"
            with open(os.path.join(applications, desktop_id), "w") as f:
                f.write("[Desktop Entry]\nType=Application\n"
                        f"Name=Morvik test {name}\n"
                        f"Exec={sys.executable} {RECORDER} {self.record(name)} %u\n"
                        f"MimeType={';'.join(types)};\nNoDisplay=true\n")
            defaults += [f"{t}={desktop_id}" for t in types]
        with open(os.path.join(config_home, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n" + "\n".join(defaults) + "\n")

    def record(self, name):
        return os.path.join(self.folder, f"{name}.jsonl")

    def calls(self, name):
        """The arguments of every start of that program so far."""
        try:
            with open(self.record(name)) as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def environments(self, name):
        """The environment of every start of that program so far, as the
        kernel gave it to the process."""
        try:
            with open(self.record(name) + ".environ") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def wait_for_call(self, name, count=1, timeout=20):
        """The arguments of the program's start number `count`."""
        wait_for(lambda: len(self.calls(name)) >= count, timeout,
                 what=f"the test {name} to be started {count} time(s)")
        return self.calls(name)[count - 1]


class DesktopTest(E2ETest):
    """A test whose Morvik has a home, config and data folder of its own,
    with the stand-in programs of `programs` as the desktop's defaults, and
    the means to click the window's own buttons."""

    programs = {}

    def setUp(self):
        super().setUp()
        self.home = tempfile.mkdtemp(prefix="morvik-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.config_home = os.path.join(self.home, ".config")
        self.data_home = os.path.join(self.home, ".local", "share")
        # What Morvik hands off may still be running when the test ends.
        self.addCleanup(end_processes_naming, self.data_home, "XDG_DATA_HOME")
        records = os.path.join(self.home, "records")
        os.makedirs(records)
        self.desktop = DesktopPrograms(self.data_home, self.config_home, records, self.programs)
        self.accessibility = None

    def start(self, user_dirs=None, extra_env=None):
        """Morvik on the scenario's page, with `user_dirs` as the download
        folder line of user-dirs.dirs when given; returns it and its window."""
        if user_dirs is not None:
            with open(os.path.join(self.config_home, "user-dirs.dirs"), "w") as f:
                f.write(f'XDG_DOWNLOAD_DIR="{user_dirs}"\n')
        env = {"HOME": self.home, "XDG_CONFIG_HOME": self.config_home}
        env.update(extra_env or {})
        app = self.launch(data_home=self.data_home, extra_env=env)
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        self.accessibility = Accessibility(self.display, app.pid)
        return app, window

    def start_at(self, path):
        """Makes the dashboard's address lead to `path` (with its query)."""
        def redirect(handler, query):
            handler.send_response(302)
            handler.send_header("Location", path)
            handler.send_header("Content-Length", "0")
            handler.end_headers()
        self.dashboard.routes["/"] = redirect

    def click_page(self, window, x, y, button=1):
        self.display.run("xdotool", "mousemove", "--window", str(window), str(x), str(y),
                         "click", str(button))

    def buttons(self, name, role="push button", sensitive=False, file=None):
        """Where the window's buttons of that name are (that take clicks,
        with `sensitive`), top to bottom. A download row's button is read with
        its file ("Open report.csv" for "Open"): that of any row, or of the
        row of `file`."""
        def fits(found):
            if found == name and file is None:
                return True
            pattern = ROW_BUTTONS.get(name)
            if pattern is None:
                return False
            if file is not None:
                return found == pattern.format(file)
            head, tail = pattern.split("{}")
            return (len(found) > len(head) + len(tail) and found.startswith(head)
                    and found.endswith(tail))
        return [box for found, box in self.accessibility.widgets(role, sensitive) if fits(found)]

    def click_button(self, name, index=0, role="push button", file=None):
        """Clicks a button (or a menu item) of the window with the pointer,
        as a user does, once it takes clicks."""
        boxes = wait_for(lambda: self.buttons(name, role, sensitive=True, file=file),
                         what=f"a {name!r} {role} that takes clicks")
        x, y, width, height = boxes[index]
        self.display.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                         "click", "1")

    def labels(self):
        return self.accessibility.names("label")

    def wait_for_label(self, text, timeout=20):
        try:
            return wait_for(lambda: text in self.labels(), timeout, step=0.2,
                            what=f"the window to say {text!r}")
        except AssertionError as error:
            raise AssertionError(f"{error}; it says {self.labels()}") from None

    def no_other_window(self, app):
        """Morvik shows one window, titled as it always is."""
        ours = self.display.run("xdotool", "search", "--onlyvisible", "--pid", str(app.pid)).split()
        self.assertEqual(len(ours), 1, ours)
        self.assertEqual(self.display.title(int(ours[0])), "Morvik")
