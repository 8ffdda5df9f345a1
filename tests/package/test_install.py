"""The Debian package as a Debian system takes it, run as root on a system
that may be changed and thrown away (the Debian 13 root of
scripts/test-debian13): installed with apt, the installed program started
under Xvfb and matched against its desktop entry, the installed entry and
AppStream data checked with this system's own validators, and the package
purged, after which nothing of it is left.

Usage: test_install.py PACKAGE.deb [unittest options]"""

import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness

PACKAGE = ""
# What changes on a system while packages come and go, and is no package's
# own: apt's and dpkg's books, logs and caches, and what runs or is running.
VOLATILE = ("/proc", "/sys", "/dev", "/run", "/tmp", "/var/log", "/var/cache",
            "/var/lib/apt", "/var/lib/dpkg", "/root")
# Outside the system itself: the tree, the builds and their logs.
NOT_THE_SYSTEM = ("/src", "/build", "/pkg", "/logs")


def run(*argv, env=None):
    result = subprocess.run(argv, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed ({result.returncode}):\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def system_paths():
    """Every path of the system, but for the volatile ones."""
    skipped = VOLATILE + NOT_THE_SYSTEM
    found = set()
    for folder, folders, names in os.walk("/"):
        folders[:] = [f for f in folders if os.path.join(folder, f) not in skipped]
        found.update(os.path.join(folder, n) for n in folders + names)
    return found


def apt_get(*argv):
    return run("apt-get", "-o", "DPkg::Lock::Timeout=60", "-y", "-q", *argv,
               env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


class InstallStartPurge(unittest.TestCase):
    """One package's life on the system, step by step in this order."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("installing a package needs root")
        run("dpkg-deb", "-I", PACKAGE)
        cls.name = run("dpkg-deb", "-f", PACKAGE, "Package").strip()
        if subprocess.run(["dpkg-query", "-W", cls.name], capture_output=True).returncode == 0:
            raise AssertionError(f"{cls.name} is installed already")
        cls.before = system_paths()

    def test_1_apt_installs_the_package_with_what_it_depends_on(self):
        apt_get("install", os.path.abspath(PACKAGE))
        status = run("dpkg-query", "-W", "-f", "${db:Status-Status}", self.name)
        self.assertEqual(status, "installed")
        files = [f for f in run("dpkg", "-L", self.name).splitlines() if os.path.isfile(f)]
        self.assertIn("/usr/bin/morvik", files)
        new = system_paths() - self.before
        self.assertEqual([f for f in files if f not in new], [])

    def entry(self):
        paths = [f for f in run("dpkg", "-L", self.name).splitlines()
                 if f.startswith("/usr/share/applications/") and f.endswith(".desktop")]
        self.assertEqual(len(paths), 1, paths)
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(paths[0])
        return paths[0], parser["Desktop Entry"]

    def test_2_the_installed_program_opens_the_window_its_entry_names(self):
        path, entry = self.entry()
        display = harness.Display()
        self.addCleanup(display.close)
        home = tempfile.mkdtemp(prefix="morvik-home-")
        self.addCleanup(shutil.rmtree, home, True)
        # Started by the name the entry's Exec line gives, found on PATH, and
        # offline: the packaged build loads the real dashboard address.
        app = subprocess.Popen(harness.offline(entry["Exec"].split()),
                               env=dict(display.env, HOME=home,
                                        XDG_DATA_HOME=os.path.join(home, "data")),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: app.poll() is None and (app.kill(), app.wait()))
        window = display.window_of(app.pid, timeout=60)
        self.assertEqual(display.title(window), entry["Name"])
        wm_class = display.run("xprop", "-id", str(window), "WM_CLASS")
        self.assertEqual(re.findall(r'"([^"]*)"', wm_class),
                         [entry["StartupWMClass"]] * 2, wm_class)
        self.assertEqual(os.path.basename(path), entry["StartupWMClass"] + ".desktop")
        self.assertTrue(display.has_icon(window))
        # The entry's icon is installed in the theme the desktop looks in.
        icons = [f for f in run("dpkg", "-L", self.name).splitlines()
                 if f.startswith("/usr/share/icons/hicolor/")
                 and os.path.basename(f).startswith(entry["Icon"] + ".")]
        self.assertTrue(icons)
        display.close_window(window)
        self.assertEqual(app.wait(20), 0)

    def test_3_this_systems_validators_pass_the_entry_and_appstream_data(self):
        path, _ = self.entry()
        run("desktop-file-validate", path)
        metainfo = [f for f in run("dpkg", "-L", self.name).splitlines()
                    if f.endswith(".metainfo.xml")]
        self.assertEqual(len(metainfo), 1, metainfo)
        result = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net",
                                 metainfo[0]], capture_output=True, text=True)
        issues = [line for line in result.stdout.splitlines() if re.match(r"^[EWIP]: ", line)]
        self.assertEqual((result.returncode, issues), (0, []), result.stdout + result.stderr)

    def test_4_purging_leaves_nothing_of_the_package(self):
        apt_get("purge", self.name)
        self.assertNotEqual(subprocess.run(["dpkg-query", "-W", self.name],
                                           capture_output=True).returncode, 0)
        after = system_paths()
        self.assertEqual((sorted(after - self.before), sorted(self.before - after)), ([], []))
        self.assertFalse([f for f in os.listdir("/var/lib/dpkg/info")
                          if f.startswith(self.name + ".") or f.startswith(self.name + ":")])


if __name__ == "__main__":
    if len(sys.argv) < 2 or not sys.argv[1].endswith(".deb"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    PACKAGE = sys.argv.pop(1)
    unittest.main(verbosity=2)
