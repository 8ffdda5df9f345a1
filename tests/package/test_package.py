"""The .deb and .rpm packages as a user's system gets them: built by cpack,
checked by Debian's own tools, unpacked into a temporary root, and the
unpacked program started on X11 and on Wayland to see that the desktop can
tie its window to the desktop entry and its icon."""

import configparser
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

import harness

BUILD = os.environ.get("MORVIK_BUILD_DIR", "")
VERSION = "1.0.1"
DEB = f"morvik_{VERSION}_amd64.deb"
RPM = f"morvik-{VERSION}-1.x86_64.rpm"
DESKTOP_ID = "com.morvik.app"
ICON_SIZES = (32, 64, 128, 256, 512)

COMMON_FILES = {
    "usr/bin/morvik",
    f"usr/share/applications/{DESKTOP_ID}.desktop",
    f"usr/share/metainfo/{DESKTOP_ID}.metainfo.xml",
    f"usr/share/icons/hicolor/scalable/apps/{DESKTOP_ID}.svg",
    "usr/share/man/man1/morvik.1.gz",
} | {f"usr/share/icons/hicolor/{n}x{n}/apps/{DESKTOP_ID}.png" for n in ICON_SIZES}
DEB_FILES = COMMON_FILES | {"usr/share/doc/morvik/copyright", "usr/share/doc/morvik/changelog.gz"}
RPM_FILES = COMMON_FILES | {"usr/share/licenses/morvik/LICENSE"}


def run(*argv, env=None):
    result = subprocess.run(argv, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed ({result.returncode}):\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


class Packages(unittest.TestCase):
    """Builds both packages once into a folder of its own and unpacks the .deb."""

    @classmethod
    def setUpClass(cls):
        if not BUILD:
            raise unittest.SkipTest("MORVIK_BUILD_DIR is not set")
        cls.out = os.path.join(BUILD, "package-test")
        shutil.rmtree(cls.out, ignore_errors=True)
        for generator in ("DEB", "RPM"):
            run("cpack", "-G", generator, "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                "-B", cls.out)
        cls.deb = os.path.join(cls.out, DEB)
        cls.rpm = os.path.join(cls.out, RPM)
        cls.root = tempfile.mkdtemp(prefix="morvik-deb-root-")
        run("dpkg-deb", "-x", cls.deb, cls.root)
        cls.desktop_path = os.path.join(cls.root, f"usr/share/applications/{DESKTOP_ID}.desktop")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(cls.desktop_path)
        cls.entry = entry["Desktop Entry"]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_file_names_are_the_distributions_own(self):
        self.assertEqual(sorted(f for f in os.listdir(self.out) if f.endswith((".deb", ".rpm"))),
                         sorted([DEB, RPM]))

    def test_deb_holds_exactly_the_program_entry_icons_metadata_and_documents(self):
        files = set()
        for folder, _, names in os.walk(self.root):
            files.update(os.path.relpath(os.path.join(folder, n), self.root) for n in names)
        self.assertEqual(files, DEB_FILES)
        self.assertTrue(os.access(os.path.join(self.root, "usr/bin/morvik"), os.X_OK))

    def test_rpm_holds_the_same_install_with_its_own_licence_file(self):
        listed = run("rpm", "-qp", "--qf", "[%{FILEMODES:perms} %{FILENAMES}\n]", self.rpm)
        files = set()
        for line in listed.splitlines():
            mode, path = line.split(" ", 1)
            # Folders, and the build-id links that rpm adds for debuggers.
            if mode.startswith("d") or path.startswith("/usr/lib/.build-id/"):
                continue
            files.add(path.lstrip("/"))
        self.assertEqual(files, RPM_FILES)

    def test_deb_control_fields(self):
        def field(name):
            return run("dpkg-deb", "-f", self.deb, name).strip()
        self.assertEqual(field("Package"), "morvik")
        self.assertEqual(field("Version"), VERSION)
        self.assertEqual(field("Architecture"), "amd64")
        self.assertEqual(field("Section"), "web")
        self.assertEqual(field("Maintainer"), "Morvik developers <developers@morvik.app>")
        self.assertEqual(field("Homepage"), "https://morvik.app/")
        self.assertTrue(field("Description"))
        depends = {d.split("(")[0].strip() for d in field("Depends").split(",")}
        # The sandbox helpers by name, the libraries as the binary's own needs.
        self.assertLessEqual({"bubblewrap", "xdg-dbus-proxy", "libgtk-3-0",
                              "libwebkit2gtk-4.1-0", "libc6"}, depends)

    def test_rpm_requirements(self):
        requires = set(run("rpm", "-qpR", self.rpm).split("\n"))
        self.assertLessEqual({"bubblewrap", "xdg-dbus-proxy", "libwebkit2gtk-4.1.so.0()(64bit)",
                              "libgtk-3.so.0()(64bit)"}, requires)

    def test_lintian_reports_nothing(self):
        # Errors, warnings and the informational tags alike; pedantic ones are
        # shown in the output but do not count.
        result = subprocess.run(["lintian", "--display-info", "--pedantic",
                                 "--fail-on", "error,warning,info", self.deb],
                                capture_output=True, text=True)
        tags = [line for line in result.stdout.splitlines() if re.match(r"^[EWI]: ", line)]
        self.assertEqual((result.returncode, tags), (0, []), result.stdout + result.stderr)

    def test_desktop_entry_validates_and_names_the_window(self):
        run("desktop-file-validate", self.desktop_path)
        self.assertEqual(self.entry["Name"], "Morvik")
        self.assertEqual(self.entry["Exec"], "morvik")
        self.assertEqual(self.entry["Icon"], DESKTOP_ID)
        self.assertEqual(self.entry["StartupNotify"], "true")
        self.assertEqual(self.entry["StartupWMClass"], DESKTOP_ID)
        self.assertTrue(self.entry["Comment"])
        self.assertTrue(self.entry["Categories"])

    def test_appstream_metainfo_validates_and_launches_the_entry(self):
        metainfo = os.path.join(self.root, f"usr/share/metainfo/{DESKTOP_ID}.metainfo.xml")
        run("appstreamcli", "validate", "--no-net", "--strict", metainfo)
        with open(metainfo) as f:
            text = f.read()
        self.assertIn(f"<id>{DESKTOP_ID}</id>", text)
        self.assertIn(f'<launchable type="desktop-id">{DESKTOP_ID}.desktop</launchable>', text)
        self.assertIn(f'<release version="{VERSION}"', text)

    def test_every_icon_has_the_size_of_its_folder(self):
        for n in ICON_SIZES:
            with self.subTest(size=n):
                path = os.path.join(self.root, f"usr/share/icons/hicolor/{n}x{n}/apps/{DESKTOP_ID}.png")
                self.assertEqual(png_size(path), (n, n))
        svg = os.path.join(self.root, f"usr/share/icons/hicolor/scalable/apps/{DESKTOP_ID}.svg")
        with open(svg) as f:
            self.assertIn("<svg", f.read())

    def test_unpacked_window_on_x11_matches_the_entry(self):
        display = harness.Display()
        self.addCleanup(display.close)
        data_home = tempfile.mkdtemp(prefix="morvik-data-")
        self.addCleanup(shutil.rmtree, data_home, True)
        # The packaged build loads the real dashboard address; only the window
        # matters here, and it runs offline.
        app = subprocess.Popen(harness.offline([os.path.join(self.root, "usr/bin/morvik")]),
                               env=dict(display.env, XDG_DATA_HOME=data_home),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: app.poll() is None and (app.kill(), app.wait()))
        window = display.window_of(app.pid)
        self.assertEqual(display.title(window), "Morvik")
        wm_class = display.run("xprop", "-id", str(window), "WM_CLASS")
        self.assertEqual(re.findall(r'"([^"]*)"', wm_class),
                         [self.entry["StartupWMClass"], self.entry["StartupWMClass"]], wm_class)
        self.assertTrue(display.has_icon(window))
        display.close_window(window)
        self.assertEqual(app.wait(20), 0)

    def test_unpacked_window_on_wayland_sets_the_entrys_app_id(self):
        if not shutil.which("weston"):
            self.skipTest("weston is not installed")
        weston = harness.Weston()
        self.addCleanup(weston.close)
        data_home = tempfile.mkdtemp(prefix="morvik-data-")
        self.addCleanup(shutil.rmtree, data_home, True)
        log_path = os.path.join(data_home, "wayland-debug.log")
        log = open(log_path, "w")
        self.addCleanup(log.close)
        app = subprocess.Popen(harness.offline([os.path.join(self.root, "usr/bin/morvik")]),
                               env=dict(weston.env, XDG_DATA_HOME=data_home, WAYLAND_DEBUG="1"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
        self.addCleanup(lambda: app.poll() is None and (app.kill(), app.wait()))

        def requests():
            if app.poll() is not None:
                raise AssertionError(f"morvik ended with status {app.returncode}")
            with open(log_path, errors="replace") as f:
                text = f.read()
            app_ids = re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', text)
            titles = re.findall(r'xdg_toplevel@\d+\.set_title\("([^"]*)"\)', text)
            return (app_ids, titles) if app_ids and titles else None
        app_ids, titles = harness.wait_for(requests, timeout=30, what="the toplevel's app_id")
        self.assertEqual(app_ids, [os.path.basename(self.desktop_path)[:-len(".desktop")]])
        self.assertEqual(titles, ["Morvik"])


if __name__ == "__main__":
    unittest.main()
