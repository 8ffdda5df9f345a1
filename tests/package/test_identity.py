"""The version and identifier are written once, in cmake/Identity.cmake, and
the build fills them into the program, the desktop entry, the AppStream data
and the manual page. The packaging formats keep copies that they read
themselves before any build runs: these must say the same."""

import os
import re
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("MORVIK_BUILD_DIR", "")
VERSION = os.environ.get("MORVIK_VERSION", "")
IDENTIFIER = os.environ.get("MORVIK_IDENTIFIER", "")


def read(*parts):
    with open(os.path.join(*parts), encoding="utf-8") as f:
        return f.read()


class IdentityCopies(unittest.TestCase):
    def setUp(self):
        if not (BUILD and VERSION and IDENTIFIER):
            self.fail("MORVIK_BUILD_DIR, MORVIK_VERSION and MORVIK_IDENTIFIER must be set")

    def test_the_newest_debian_changelog_entry_is_this_version(self):
        first = read(SOURCE, "debian", "changelog").splitlines()[0]
        self.assertRegex(first, r"^morvik \([^)]+\) ", first)
        self.assertEqual(re.match(r"^morvik \(([^)]+)\)", first).group(1), VERSION)

    def test_the_rpm_spec_and_its_newest_changelog_entry_are_this_version(self):
        recipe = read(SOURCE, "packaging", "morvik.spec")
        self.assertEqual(re.search(r"^Version:\s*(\S+)$", recipe, re.M).group(1), VERSION)
        release = re.search(r"^Release:\s*(\d+)", recipe, re.M).group(1)
        entries = re.findall(r"^\* .* - (\S+)$", recipe.split("%changelog", 1)[1], re.M)
        self.assertEqual(entries[0], f"{VERSION}-{release}")

    def test_the_newest_appstream_release_is_this_version(self):
        metainfo = read(BUILD, "packaging", f"{IDENTIFIER}.metainfo.xml")
        self.assertEqual(re.findall(r'<release version="([^"]+)"', metainfo)[0], VERSION)

    def test_the_generated_files_carry_the_version_and_identifier(self):
        self.assertIn(f'"Morvik {VERSION}"', read(BUILD, "packaging", "morvik.1").splitlines()[0])
        entry = read(BUILD, "packaging", f"{IDENTIFIER}.desktop")
        self.assertIn(f"\nIcon={IDENTIFIER}\n", entry)
        self.assertIn(f"\nStartupWMClass={IDENTIFIER}\n", entry)
        header = read(BUILD, "generated", "context", "build_identity.hpp")
        self.assertIn(f'version = "{VERSION}";', header)
        self.assertIn(f'identifier = "{IDENTIFIER}";', header)

    def test_no_template_or_source_writes_either_out(self):
        # Everything else takes them from the build. (The AppStream data lists
        # every release by its version, and the tests spell out the values
        # they expect.)
        places = [os.path.join(SOURCE, "packaging", name)
                  for name in ("app.desktop.in", "app.metainfo.xml.in", "morvik.1.in")]
        places += [os.path.join(folder, name)
                   for folder, _, names in os.walk(os.path.join(SOURCE, "src"))
                   for name in names]
        for path in places:
            with self.subTest(path=os.path.relpath(path, SOURCE)):
                text = read(path)
                if path.endswith(".metainfo.xml.in"):
                    text = re.sub(r'<release version="[^"]*"', "<release", text)
                self.assertNotIn(IDENTIFIER, text)
                self.assertNotRegex(text, rf"(?<![\d.]){re.escape(VERSION)}(?![\d.])")


if __name__ == "__main__":
    unittest.main()
