"""Cookies kept through what a user's bad day brings: every Morvik process
killed while the dashboard renews a cookie, a full disk, a text cookie file
of an earlier Morvik, links planted where the database goes."""

import os
import shutil
import signal
import stat
import tempfile
import time

from harness import E2ETest, fill, small_disk, wait_for
from harness.processes import process_tree

FOLDER = "com.morvik.app"
COUNT = 2000
CUT_RENEWAL = os.environ.get("MORVIK_CUT_RENEWAL_MODULE")
SQLITE = b"SQLite format 3\0"


def cookie_line(name, value, host="127.0.0.1"):
    """One line of the text cookie file, as libsoup writes it."""
    expires = int(time.time()) + 86400
    return f"{host}\tFALSE\t/\tFALSE\t{expires}\t{name}\t{value}\tLax\n".encode()


def kill_every_process(app):
    """SIGKILL to Morvik and every WebKit process under it at once, as a
    power cut or the out-of-memory killer ends them."""
    pids = process_tree(app.pid)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGSTOP)
        except OSError:
            pass
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    app.wait()
    wait_for(lambda: not any(os.path.exists(f"/proc/{pid}") and not zombie(pid) for pid in pids),
             what="every process gone")


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class CookieStore(E2ETest):
    scenario = "cookie_churn"

    def setUp(self):
        super().setUp()
        old = os.umask(0o022)
        self.addCleanup(os.umask, old)

    def new_data_home(self, parent=None):
        home = tempfile.mkdtemp(prefix="morvik-cookies-", dir=parent)
        self.addCleanup(shutil.rmtree, home, True)
        return home

    def start(self, data_home, kind, **kw):
        self.dashboard.drain()
        app = self.launch(data_home=data_home, **kw)
        # Each of the first visit's cookies is a transaction of its own,
        # synced to the disk: on two busy cores that takes minutes.
        return app, self.dashboard.report(kind, timeout=240)

    def close(self, app):
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)

    def store_cookies(self, data_home):
        """The first start: the page stores COUNT cookies; the window is
        closed as the user closes it."""
        app, stored = self.start(data_home, "set")
        self.assertEqual(stored["count"], COUNT)
        self.close(app)

    def surviving(self, data_home):
        """What a start finds."""
        app, found = self.start(data_home, "found")
        self.close(app)
        return found


class KilledAtAnyMoment(CookieStore):
    def kill_during_renewals(self, trials, cut=False):
        """The counts each of `trials` starts finds after every process was
        killed while the page renewed cookies; with `cut`, the kill comes
        between the two statements libsoup writes a renewal as (the old
        row's DELETE, then the new row's INSERT)."""
        counts = []
        # The cookies are stored once; each trial starts from a copy of that
        # data folder, as the user's is after a clean close.
        stored = self.new_data_home()
        self.store_cookies(stored)
        for trial in range(trials):
            data_home = self.new_data_home()
            shutil.copytree(stored, data_home, symlinks=True, dirs_exist_ok=True)
            env = {}
            if cut:
                folder = tempfile.mkdtemp(prefix="morvik-cut-")
                self.addCleanup(shutil.rmtree, folder, True)
                env = {"LD_PRELOAD": CUT_RENEWAL, "MORVIK_CUT_RENEWAL": folder,
                       # Morvik's own program comes with the sanitizer's
                       # runtime in the sanitized builds, which would refuse
                       # a library loaded ahead of it.
                       "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") +
                       ":verify_asan_link_order=0"}
            app, found = self.start(data_home, "found", extra_env=env)
            self.assertEqual(found["count"], COUNT)
            self.dashboard.report("renewing", timeout=60)
            if cut:
                open(os.path.join(folder, "now"), "w").close()
                wait_for(lambda: os.path.exists(os.path.join(folder, "cut")),
                         what="the network process stopped inside a renewal")
            kill_every_process(app)
            counts.append(self.surviving(data_home)["count"])
        print(f"cookies left of {COUNT} after each of {trials} kills: {counts}")
        # libsoup writes a renewal as two statements; a kill between them
        # must not cost the cookie.
        self.assertEqual(counts, [COUNT] * trials)

    def test_no_cookie_is_lost_when_every_process_is_killed_during_a_renewal(self):
        self.kill_during_renewals(10)

    def test_no_cookie_is_lost_when_the_kill_cuts_a_renewal_in_half(self):
        if not CUT_RENEWAL:
            self.skipTest("the module that stops a renewal in half is not given")
        self.kill_during_renewals(3, cut=True)


class SignedOut(CookieStore):
    """A cookie the server expired, or renewed as a session cookie, stays
    gone whichever way the run ends: the deletion that keeps a cut-short
    renewal's cookie is never taken for one."""

    scenario = "cookie_logout"

    def setUp(self):
        super().setUp()

        def logout(handler, query):
            handler.send_response(204)
            handler.send_header("Set-Cookie", "sid=; Max-Age=0; Path=/")
            handler.send_header("Content-Length", "0")
            handler.end_headers()
        self.dashboard.routes["/logout"] = logout

    def signed_in(self, data_home):
        app, stored = self.start(data_home, "stored")
        self.assertIn("sid=signed-in", stored["cookie"])
        self.close(app)
        app, found = self.start(data_home, "found")
        self.assertIn("sid=signed-in", found["cookie"])
        return app

    def change(self, how):
        self.dashboard.flags.add(how)
        changed = self.dashboard.report("changed", timeout=30)
        self.dashboard.flags.discard(how)
        return changed["cookie"]

    def stays_gone_after(self, how, check_change):
        """Signed in, the page changes `sid` as `how` says (what it then sees
        checked by `check_change`); however the run ends, the next start
        finds no `sid` and the other cookie kept."""
        for end in ("close", "kill"):
            with self.subTest(end=end):
                data_home = self.new_data_home()
                app = self.signed_in(data_home)
                check_change(self.change(how))
                self.end(app, end)
                found = self.surviving(data_home)["cookie"]
                self.assertNotIn("sid=", found)
                self.assertIn("theme=dark", found)

    def test_a_cookie_the_server_expired_stays_gone(self):
        self.stays_gone_after("logout", lambda seen: self.assertNotIn("sid=", seen))

    def test_a_cookie_renewed_for_the_session_does_not_come_back_at_the_next_start(self):
        self.stays_gone_after("session", lambda seen: self.assertIn("sid=this-session", seen))

    def end(self, app, how):
        if how == "close":
            # At once: the window's close must settle the deletion itself.
            self.close(app)
        else:
            # What is under test is a kill well after the change, when the
            # page has written nothing since.
            time.sleep(2)
            kill_every_process(app)


class FullDisk(CookieStore):
    """The data folder on a small file system of its own, filled up."""

    @staticmethod
    def stores(data_home):
        """The files of local storage and IndexedDB, with their sizes."""
        found = {}
        for store in ("localstorage", "databases/indexeddb"):
            top = os.path.join(data_home, FOLDER, store)
            for root, _, files in os.walk(top):
                for name in files:
                    path = os.path.join(root, name)
                    try:
                        size = os.path.getsize(path)
                    except FileNotFoundError:
                        # WebKit's network process, on its way out after the
                        # window closed, can still remove a store it could
                        # not open.
                        continue
                    found[os.path.relpath(path, os.path.join(data_home, FOLDER))] = size
        return found

    def test_no_cookie_is_lost_to_a_full_disk(self):
        disk = small_disk(self)
        data_home = self.new_data_home(disk)
        self.store_cookies(data_home)
        print("stores before:", self.stores(data_home))
        filler = fill(disk)

        # A run on the full disk: the page renews cookies and writes its
        # stores, and none of it can be kept.
        app, found = self.start(data_home, "found")
        self.assertEqual(found["count"], COUNT)
        self.dashboard.report("renewing", timeout=60)
        self.close(app)
        on_full = self.surviving(data_home)
        print("stores on the full disk:", self.stores(data_home))
        os.remove(filler)

        after = self.surviving(data_home)
        print(f"first start on the full disk: {found}; second: {on_full}; "
              f"with room again: {after}")
        self.assertEqual((on_full["count"], after["count"]), (COUNT, COUNT))
        # IndexedDB cannot be opened while the disk is full, but is kept
        # whole. (WebKit's network process removes a local-storage database
        # that it cannot open on a full disk; what it held is gone.)
        self.assertEqual(after["indexedDB"], "remembered")
        for name in os.listdir(os.path.join(data_home, FOLDER)):
            self.assertFalse(name.startswith("cookies.damaged-"), name)


class TextCookieFile(CookieStore):
    def test_a_text_cookie_file_is_taken_in_whole_and_kept_aside(self):
        data_home = self.new_data_home()
        folder = os.path.join(data_home, FOLDER)
        os.makedirs(folder, mode=0o700)
        text = b"# HTTP Cookie File\n" + b"".join(
            cookie_line(f"c{i}", f"v{i}") for i in range(COUNT))
        cookies = os.path.join(folder, "cookies")
        with open(cookies, "wb") as f:
            f.write(text)
        os.chmod(cookies, 0o644)

        self.assertEqual(self.surviving(data_home)["count"], COUNT)
        with open(cookies, "rb") as f:
            self.assertEqual(f.read(16), SQLITE)
        aside = [name for name in os.listdir(folder) if name.startswith("cookies.text-")]
        self.assertEqual(len(aside), 1, os.listdir(folder))
        with open(os.path.join(folder, aside[0]), "rb") as f:
            self.assertTrue(f.read() == text, "the text file changed")
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(folder, aside[0])).st_mode), 0o600)
        self.assertNotIn("cookies.text-import", os.listdir(folder))

        # Taken in once: the next start reads the database alone.
        self.assertEqual(self.surviving(data_home)["count"], COUNT)
        self.assertEqual(len([name for name in os.listdir(folder)
                              if name.startswith("cookies.text-")]), 1)

    def test_links_where_the_database_goes_are_moved_aside_never_followed(self):
        data_home = self.new_data_home()
        folder = os.path.join(data_home, FOLDER)
        os.makedirs(folder, mode=0o700)
        outside = {}
        for name in ("cookies", "cookies-journal", "cookies-wal"):
            target = os.path.join(data_home, f"outside-{name}")
            with open(target, "wb") as f:
                f.write(cookie_line("outside", name))
            outside[target] = cookie_line("outside", name)
            os.symlink(target, os.path.join(folder, name))

        self.store_cookies(data_home)
        self.assertEqual(self.surviving(data_home)["count"], COUNT)
        for target, contents in outside.items():
            with open(target, "rb") as f:
                self.assertTrue(f.read() == contents, f"{target} was written through its link")
        cookies = os.path.join(folder, "cookies")
        self.assertFalse(os.path.islink(cookies))
        with open(cookies, "rb") as f:
            self.assertEqual(f.read(16), SQLITE)
        links = sorted(name.split(".link-")[0] for name in os.listdir(folder)
                       if ".link-" in name and os.path.islink(os.path.join(folder, name)))
        self.assertEqual(links, ["cookies", "cookies-journal", "cookies-wal"])
