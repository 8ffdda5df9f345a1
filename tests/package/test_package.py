"""The .deb and .rpm packages as a user's system gets them: built from a copy
of the tree by dpkg-buildpackage (twice, in two folders, to see that the
build is reproducible) and by rpmbuild, checked by lintian and rpmlint, and
the unpacked program started on X11 and on Wayland to see that the desktop
can tie its window to the desktop entry and its icon."""

import configparser
import hashlib
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import harness

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("MORVIK_BUILD_DIR", "")
VERSION = os.environ.get("MORVIK_VERSION", "")
IDENTIFIER = os.environ.get("MORVIK_IDENTIFIER", "")
ARCH = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                      text=True).stdout.strip()
ICON_SIZES = (32, 64, 128, 256, 512)
# The languages po/LINGUAS names, each of which has its catalogue installed.
with open(os.path.join(SOURCE, "po", "LINGUAS")) as linguas:
    LANGUAGES = [line.strip() for line in linguas if line.strip() and not line.startswith("#")]

COMMON_FILES = {
    "usr/bin/morvik",
    f"usr/share/applications/{IDENTIFIER}.desktop",
    f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml",
    f"usr/share/icons/hicolor/scalable/apps/{IDENTIFIER}.svg",
    f"usr/share/icons/hicolor/symbolic/apps/{IDENTIFIER}-symbolic.svg",
    "usr/share/man/man1/morvik.1.gz",
} | {f"usr/share/icons/hicolor/{n}x{n}/apps/{IDENTIFIER}.png" for n in ICON_SIZES} | {
    f"usr/share/locale/{language}/LC_MESSAGES/morvik.mo" for language in LANGUAGES}
DEB_FILES = COMMON_FILES | {"usr/share/doc/morvik/copyright", "usr/share/doc/morvik/changelog.gz"}
RPM_FILES = COMMON_FILES | {f"usr/share/licenses/morvik-{VERSION}/LICENSE",
                            f"usr/share/doc/morvik-{VERSION}/README.md"}


def run(*argv, env=None, cwd=None):
    result = subprocess.run(argv, capture_output=True, text=True, env=env, cwd=cwd)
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


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        found.update(os.path.relpath(os.path.join(folder, n), root) for n in names)
    return found


def appstream_version():
    out = run("appstreamcli", "--version")
    return tuple(int(n) for n in re.search(r"(\d+)\.(\d+)", out).groups())


class Packages(unittest.TestCase):
    """Builds the packages once, side by side, each from a copy of the tree of
    its own, and unpacks the .deb."""

    @classmethod
    def setUpClass(cls):
        if not (BUILD and VERSION and IDENTIFIER):
            raise AssertionError("MORVIK_BUILD_DIR, MORVIK_VERSION and MORVIK_IDENTIFIER "
                                 "must be set")
        cls.out = os.path.join(BUILD, "package-test")
        shutil.rmtree(cls.out, ignore_errors=True)
        # The second Debian build is in a folder of another name and depth:
        # neither may show in the packages.
        trees = {"deb": os.path.join(cls.out, "deb", "morvik"),
                 "deb-again": os.path.join(cls.out, "deb-again", "elsewhere", "tree"),
                 "rpm": os.path.join(cls.out, "rpm", "morvik")}
        for tree in trees.values():
            run(os.path.join(SOURCE, "scripts", "export-tree"), tree)
        rpm_top = os.path.join(cls.out, "rpm", "top")
        # The three builds share the processors, and make way for the tests
        # that run beside them.
        jobs = max(1, (os.cpu_count() or 1) // 3)
        commands = {
            # Source and binaries, as for an upload: lintian reads all three.
            "deb": ["dpkg-buildpackage", "-us", "-uc", f"-j{jobs}"],
            "deb-again": ["dpkg-buildpackage", "-us", "-uc", "-b", f"-j{jobs}"],
            # Debian's rpm database knows none of the build requirements.
            "rpm": ["rpmbuild", "-bb", "--build-in-place", "--nodeps",
                    "--define", f"_smp_mflags -j{jobs}",
                    "--define", f"_topdir {rpm_top}",
                    "--define", f"_tmppath {os.path.join(cls.out, 'rpm', 'tmp')}",
                    "packaging/morvik.spec"],
        }
        os.makedirs(os.path.join(cls.out, "rpm", "tmp"))
        builds = {}
        for name, argv in commands.items():
            log = open(os.path.join(cls.out, f"{name}.log"), "w")
            builds[name] = (subprocess.Popen(["nice", "-n", "10", *argv], cwd=trees[name],
                                             stdin=subprocess.DEVNULL,
                                             stdout=log, stderr=subprocess.STDOUT), log)
        failed = []
        for name, (process, log) in builds.items():
            if process.wait() != 0:
                failed.append(name)
            log.close()
        for name in failed:
            with open(os.path.join(cls.out, f"{name}.log")) as f:
                print(f"--- {name} build log (end):\n{''.join(f.readlines()[-40:])}")
        if failed:
            raise AssertionError(f"package builds failed: {', '.join(failed)}")

        def beside(tree, name):
            return os.path.join(os.path.dirname(trees[tree]), name)
        cls.deb = beside("deb", f"morvik_{VERSION}_{ARCH}.deb")
        cls.dbgsym = beside("deb", f"morvik-dbgsym_{VERSION}_{ARCH}.deb")
        cls.changes = beside("deb", f"morvik_{VERSION}_{ARCH}.changes")
        cls.again = [beside("deb-again", f"morvik_{VERSION}_{ARCH}.deb"),
                     beside("deb-again", f"morvik-dbgsym_{VERSION}_{ARCH}.deb")]
        rpms = os.path.join(rpm_top, "RPMS")
        cls.rpms = sorted(os.path.join(folder, n) for folder, _, names in os.walk(rpms)
                          for n in names)
        cls.rpm_recipe = os.path.join(trees["rpm"], "packaging", "morvik.spec")

        cls.root = tempfile.mkdtemp(prefix="morvik-deb-root-")
        run("dpkg-deb", "-x", cls.deb, cls.root)
        cls.desktop_path = os.path.join(cls.root, f"usr/share/applications/{IDENTIFIER}.desktop")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(cls.desktop_path)
        cls.entry = entry["Desktop Entry"]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    # --- Debian ---------------------------------------------------------------

    def test_the_debian_build_gives_the_program_and_its_debug_symbols(self):
        self.assertTrue(os.path.isfile(self.deb))
        self.assertTrue(os.path.isfile(self.dbgsym))
        binary = os.path.join(self.root, "usr/bin/morvik")
        build_id = re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "-n", binary)).group(1)
        debug = {line.split()[-1] for line in run("dpkg-deb", "-c", self.dbgsym).splitlines()}
        self.assertIn(f"./usr/lib/debug/.build-id/{build_id[:2]}/{build_id[2:]}.debug", debug)
        # The shipped program carries no debug information of its own.
        self.assertNotIn(".debug_info", run("readelf", "-S", "-W", binary))

    def test_two_builds_of_one_tree_give_identical_packages(self):
        self.assertEqual([digest(p) for p in self.again], [digest(self.deb), digest(self.dbgsym)])

    def test_lintian_reports_nothing_on_the_source_and_both_packages(self):
        # Lintian leaves its databases of ELF files in the temporary folder.
        scratch = os.path.join(self.out, "lintian-tmp")
        os.makedirs(scratch, exist_ok=True)
        result = subprocess.run(["lintian", "--pedantic", "--display-info",
                                 "--display-experimental", "--fail-on", "error,warning,info,pedantic",
                                 self.changes], capture_output=True, text=True,
                                env=dict(os.environ, TMPDIR=scratch))
        tags = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
        self.assertEqual((result.returncode, tags), (0, []), result.stdout + result.stderr)
        # What lintian read: the source package and both binary packages.
        changes = open(self.changes).read()
        for name in (f"morvik_{VERSION}.dsc", os.path.basename(self.deb),
                     os.path.basename(self.dbgsym)):
            self.assertIn(name, changes)

    def test_deb_holds_exactly_the_program_entry_icons_metadata_and_documents(self):
        self.assertEqual(files_under(self.root), DEB_FILES)
        self.assertTrue(os.access(os.path.join(self.root, "usr/bin/morvik"), os.X_OK))

    def test_deb_control_fields(self):
        def field(name):
            return run("dpkg-deb", "-f", self.deb, name).strip()
        self.assertEqual(field("Package"), "morvik")
        self.assertEqual(field("Version"), VERSION)
        self.assertEqual(field("Architecture"), ARCH)
        self.assertEqual(field("Section"), "web")
        self.assertEqual(field("Maintainer"), "Morvik developers <developers@morvik.app>")
        self.assertEqual(field("Homepage"), "https://morvik.app/")
        self.assertTrue(field("Description"))
        depends = {d.split("(")[0].strip() for d in field("Depends").split(",")}
        # The sandbox helpers by name, the libraries as the binary's own needs.
        self.assertLessEqual({"bubblewrap", "xdg-dbus-proxy", "libgtk-3-0",
                              "libwebkit2gtk-4.1-0", "libc6"}, depends)
        recommends = [r.strip() for r in field("Recommends").split(",")]
        self.assertIn("ca-certificates", recommends)
        self.assertTrue(any("hunspell-dictionary" in r for r in recommends), recommends)

    # --- RPM ------------------------------------------------------------------

    def test_rpmbuild_gives_one_package_of_the_distributions_name(self):
        self.assertEqual([os.path.basename(p) for p in self.rpms],
                         [f"morvik-{VERSION}-1.{os.uname().machine}.rpm"])

    def test_rpm_holds_the_same_install_with_its_licence_marked(self):
        listed = run("rpm", "-qp", "--qf", "[%{FILEMODES:perms} %{FILEFLAGS:fflags} %{FILENAMES}\n]",
                     self.rpms[0])
        files, licences = set(), set()
        for line in listed.splitlines():
            mode, flags, path = line.split(" ", 2)
            self.assertFalse(path.startswith("/usr/lib/.build-id"), path)
            if mode.startswith("d"):
                continue
            files.add(path.lstrip("/"))
            if "l" in flags:
                licences.add(path.lstrip("/"))
        self.assertEqual(files, RPM_FILES)
        self.assertEqual(licences, {f"usr/share/licenses/morvik-{VERSION}/LICENSE"})

    def test_rpm_requirements(self):
        requires = set(run("rpm", "-qpR", self.rpms[0]).split("\n"))
        self.assertLessEqual({"bubblewrap", "xdg-dbus-proxy", "libwebkit2gtk-4.1.so.0()(64bit)",
                              "libgtk-3.so.0()(64bit)"}, requires)
        recommends = run("rpm", "-qp", "--recommends", self.rpms[0])
        self.assertIn("ca-certificates", recommends)

    def test_rpmlint_reports_nothing_on_the_spec_and_the_package(self):
        result = subprocess.run(["rpmlint", "-c", os.path.join(SOURCE, "packaging", "rpmlint.toml"),
                                 self.rpm_recipe, *self.rpms], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"\b0 errors, 0 warnings\b", result.stdout)
        self.assertNotRegex(result.stdout, r": [EW]: ", result.stdout)

    # --- What both carry --------------------------------------------------------

    def test_desktop_entry_validates_and_names_the_window(self):
        run("desktop-file-validate", self.desktop_path)
        self.assertEqual(self.entry["Name"], "Morvik")
        self.assertEqual(self.entry["Exec"], "morvik")
        self.assertEqual(self.entry["Icon"], IDENTIFIER)
        self.assertEqual(self.entry["StartupNotify"], "true")
        self.assertEqual(self.entry["StartupWMClass"], IDENTIFIER)
        self.assertTrue(self.entry["Comment"])
        self.assertTrue(self.entry["Categories"])

    def test_appstream_metainfo_validates_pedantically(self):
        metainfo = os.path.join(self.root, f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml")
        result = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", metainfo],
                                capture_output=True, text=True)
        issues = [line for line in result.stdout.splitlines() if re.match(r"^[EWIP]: ", line)]
        # The <developer> element came with AppStream 1.0, which deprecates
        # the older <developer_name>; 0.16 (Debian 12) knows only the old one
        # and notes the new one as unknown, which is all it may say.
        if appstream_version() < (1, 0):
            issues = [i for i in issues if not re.match(r"^I: [^:]+:\d+: unknown-tag developer$", i)]
        self.assertEqual((result.returncode, issues), (0, []), result.stdout + result.stderr)

    def test_appstream_metainfo_describes_the_release_links_screen_and_input(self):
        metainfo = os.path.join(self.root, f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml")
        component = ElementTree.parse(metainfo).getroot()
        self.assertEqual(component.findtext("id"), IDENTIFIER)
        self.assertEqual(component.find("launchable").text, f"{IDENTIFIER}.desktop")
        urls = {u.get("type"): u.text for u in component.findall("url")}
        self.assertEqual(set(urls), {"homepage", "bugtracker", "help"})
        for url in urls.values():
            self.assertTrue(url.startswith("https://morvik.app/"), url)
        release = component.find("releases/release")
        self.assertEqual(release.get("version"), VERSION)
        self.assertTrue(release.findall("description/p"))
        shot = component.find("screenshots/screenshot[@type='default']")
        self.assertEqual(shot.findtext("image"), "https://morvik.app/screenshots/demo.png")
        self.assertTrue(shot.findtext("caption"))
        with open(os.path.join(SOURCE, "docs", "demo.png"), "rb") as f:
            width, height = struct.unpack(">II", f.read(24)[16:24])
        self.assertEqual((shot.find("image").get("width"), shot.find("image").get("height")),
                         (str(width), str(height)))
        self.assertIsNotNone(component.find("content_rating[@type='oars-1.1']"))
        self.assertEqual(component.find("requires/display_length").get("compare"), "ge")
        self.assertEqual({c.text for c in component.findall("supports/control")},
                         {"pointing", "keyboard"})
        self.assertTrue(component.findtext("developer/name"))

    def test_every_icon_has_the_size_of_its_folder_and_a_symbolic_one_exists(self):
        for n in ICON_SIZES:
            with self.subTest(size=n):
                path = os.path.join(self.root, f"usr/share/icons/hicolor/{n}x{n}/apps/{IDENTIFIER}.png")
                self.assertEqual(png_size(path), (n, n))
        for folder, name in (("scalable", f"{IDENTIFIER}.svg"),
                             ("symbolic", f"{IDENTIFIER}-symbolic.svg")):
            svg = os.path.join(self.root, f"usr/share/icons/hicolor/{folder}/apps/{name}")
            with self.subTest(icon=name):
                self.assertEqual(ElementTree.parse(svg).getroot().tag,
                                 "{http://www.w3.org/2000/svg}svg")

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
