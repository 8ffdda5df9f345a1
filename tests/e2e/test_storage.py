"""What Morvik keeps on disk: the data folder and every file of website data
in it are the user's alone, and a damaged cookie file loses no valid cookie."""

import os
import shutil
import stat
import tempfile
import time

from harness import E2ETest

FOLDER = "com.morvik.app"


def cookie_line(name, value, expires=None, host="127.0.0.1"):
    """One line of the text cookie file, as libsoup writes it."""
    expires = expires or int(time.time()) + 86400
    return f"{host}\tFALSE\t/\tFALSE\t{expires}\t{name}\t{value}\tLax\n".encode()


class StorageTest(E2ETest):
    scenario = "storage"

    def setUp(self):
        super().setUp()
        # A desktop session's umask, whatever the test runner's: WebKit's
        # processes inherit it.
        old = os.umask(0o022)
        self.addCleanup(os.umask, old)
        self.data_home = tempfile.mkdtemp(prefix="morvik-storage-")
        self.addCleanup(shutil.rmtree, self.data_home, True)
        self.folder = os.path.join(self.data_home, FOLDER)

    def run_once(self):
        """Starts Morvik on the test's data folder, waits until the page has
        kept something in every store, closes the window; returns what the
        page found there from before."""
        self.dashboard.drain()
        app = self.launch(data_home=self.data_home)
        seen = self.dashboard.report("stored")
        self.assertNotIn("error", seen)
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)
        self.assertEqual(app.stderr(), "")
        return seen

    def entries(self):
        """Every entry under the data folder, the folder included, by lstat."""
        found = {self.folder: os.lstat(self.folder)}
        for root, folders, files in os.walk(self.folder):
            for name in folders + files:
                path = os.path.join(root, name)
                found[path] = os.lstat(path)
        return found

    def assert_private(self):
        for path, info in self.entries().items():
            if stat.S_ISLNK(info.st_mode):
                continue
            with self.subTest(path=os.path.relpath(path, self.data_home)):
                self.assertEqual(stat.S_IMODE(info.st_mode) & 0o077, 0, oct(info.st_mode))


class PrivateData(StorageTest):
    def test_the_folder_and_every_file_of_website_data_are_the_users_alone(self):
        self.assertEqual(self.run_once(), {"kind": "stored", "cookie": "", "local": "",
                                           "indexedDB": ""})
        self.assertEqual(stat.S_IMODE(os.stat(self.folder).st_mode), 0o700)
        # The stores were written, so that the modes below are theirs.
        names = {os.path.relpath(path, self.folder) for path in self.entries()}
        for store in ("cookies", "localstorage", "databases/indexeddb", "CacheStorage"):
            self.assertIn(store, names)
        self.assertTrue(any(name.startswith("localstorage/") and stat.S_ISREG(info.st_mode)
                            for name, info in ((os.path.relpath(p, self.folder), i)
                                               for p, i in self.entries().items())))
        self.assert_private()
        # And the data is still there for the next start.
        seen = self.run_once()
        self.assertIn("kept=1", seen["cookie"])
        self.assertEqual((seen["local"], seen["indexedDB"]), ("remembered", "remembered"))
        self.assert_private()

    def test_an_older_folder_is_tightened_at_start_without_following_links_out(self):
        os.makedirs(os.path.join(self.folder, "localstorage"))
        with open(os.path.join(self.folder, "cookies"), "wb") as f:
            f.write(cookie_line("older", "1"))
        with open(os.path.join(self.folder, "localstorage", "older.localstorage"), "wb") as f:
            f.write(b"kept")
        outside = os.path.join(self.data_home, "outside.txt")
        with open(outside, "wb") as f:
            f.write(b"not Morvik's")
        os.symlink(outside, os.path.join(self.folder, "link-out"))
        for path, mode in ((self.folder, 0o755), (os.path.join(self.folder, "localstorage"), 0o755),
                           (os.path.join(self.folder, "cookies"), 0o644),
                           (os.path.join(self.folder, "localstorage", "older.localstorage"), 0o644),
                           (outside, 0o644)):
            os.chmod(path, mode)

        seen = self.run_once()
        self.assertIn("older=1", seen["cookie"])
        self.assert_private()
        self.assertEqual(stat.S_IMODE(os.stat(outside).st_mode), 0o644)


class DamagedCookies(StorageTest):
    def test_no_valid_cookie_is_lost_to_damage_in_the_cookie_file(self):
        os.makedirs(self.folder, mode=0o700)
        cookies = os.path.join(self.folder, "cookies")
        # Valid cookies around each kind of damage.
        damaged = b"".join([
            b"# HTTP Cookie File\n\n",
            cookie_line("v1", "before-garbage"),
            b"\x89PNG\r\x1a\n\xff\xfe binary junk\n",
            cookie_line("v2", "before-nuls"),
            b"\0" * 4096,  # what a crash can leave where a write was due
            cookie_line("v3", "after-nuls"),
            b"127.0.0.1\tFALSE\t/\tFALSE\t17",  # a line cut short...
            b"\n",
            cookie_line("v4", "after-a-cut-line"),
            b"\xc3\x28\tFALSE\t/\tFALSE\t1\t\xa0\xa1\t\xf0\x28\x8c\tLax\n",  # junk with tabs
            cookie_line("v5", "after-junk").replace(b"\n", b"\r\n"),
            b"127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tv6\tab\0cd\tLax\n",  # a NUL inside
            cookie_line("v7", "last"),
            # and a last line of the older form without its newline, which
            # libsoup reads whole
            b"127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tlast\tnewline-less",
        ])
        with open(cookies, "wb") as f:
            f.write(damaged)

        seen = self.run_once()
        found = dict(pair.split("=", 1) for pair in seen["cookie"].split("; "))
        self.assertEqual({name: found.get(name) for name in
                          ("v1", "v2", "v3", "v4", "v5", "v7")},
                         {"v1": "before-garbage", "v2": "before-nuls", "v3": "after-nuls",
                          "v4": "after-a-cut-line", "v5": "after-junk", "v7": "last"})
        self.assertNotIn("v6", found)
        self.assertEqual(found.get("last"), "newline-less")

        # The original is kept next to it, as it was, and the mended text
        # that went into the database beside it, each for the user alone;
        # the cookies are in WebKit's database now.
        copies = [name for name in os.listdir(self.folder) if name.startswith("cookies.damaged-")]
        self.assertEqual(len(copies), 1, os.listdir(self.folder))
        copy = os.path.join(self.folder, copies[0])
        with open(copy, "rb") as f:
            self.assertTrue(f.read() == damaged, "the damaged original changed")
        texts = [name for name in os.listdir(self.folder) if name.startswith("cookies.text-")]
        self.assertEqual(len(texts), 1, os.listdir(self.folder))
        with open(os.path.join(self.folder, texts[0]), "rb") as f:
            mended = f.read()
        self.assertNotIn(b"\0", mended)
        self.assertIn(b"\tv7\tlast\t", mended)
        for name in (copies[0], texts[0], "cookies"):
            self.assertEqual(stat.S_IMODE(os.stat(os.path.join(self.folder, name)).st_mode), 0o600)
        with open(cookies, "rb") as f:
            self.assertEqual(f.read(16), b"SQLite format 3\0")

        # A second start finds nothing to mend or take in.
        seen = self.run_once()
        self.assertIn("v7=last", seen["cookie"])
        self.assertIn("kept=1", seen["cookie"])  # the page's own cookie of the first run
        for mark in ("cookies.damaged-", "cookies.text-"):
            self.assertEqual(len([name for name in os.listdir(self.folder)
                                  if name.startswith(mark)]), 1)
