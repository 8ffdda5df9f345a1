"""The web processes' sandbox: web content runs under bubblewrap, and a host
where bubblewrap cannot start gets a working window after one warning line."""

import os
import shutil
import subprocess
import sys
import tempfile

from harness import E2ETest, mount_namespace, wait_for, web_processes

HERE = os.path.dirname(os.path.abspath(__file__))
BREAKER = os.path.join(HERE, "sandbox_breaker.py")
WARNING = "web content runs without a sandbox: "


class Sandboxed(E2ETest):
    def test_web_processes_have_their_own_mounts_without_the_home_folder(self):
        home = tempfile.mkdtemp(prefix="morvik-home-")
        self.addCleanup(shutil.rmtree, home, True)
        secret = os.path.join(home, "secret.txt")
        with open(secret, "w") as f:
            f.write("not for web content\n")
        app = self.launch(extra_env={"HOME": home})
        self.assertTrue(self.dashboard.report("loaded")["isCorva"])
        web = wait_for(lambda: web_processes(app.pid), what="a web process")

        # Morvik itself sees the file at that path, so the check below can fail.
        self.assertTrue(os.path.exists(f"/proc/{app.pid}/root{secret}"))
        for pid in web:
            with self.subTest(web_process=pid):
                self.assertNotEqual(mount_namespace(pid), mount_namespace(app.pid))
                self.assertTrue(os.path.isdir(f"/proc/{pid}/root/usr"))
                self.assertFalse(os.path.exists(f"/proc/{pid}/root{secret}"))

        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)
        self.assertEqual(app.stderr(), "")


class SandboxUnavailable(E2ETest):
    # How the host takes the sandbox away, the reason the warning names, and
    # whether the session bus can be reached there: a process that runs as
    # another user in its own user namespace is refused by the test's bus.
    cases = [
        ("no-bubblewrap", "/usr/bin/bwrap cannot be run: No such file or directory", True),
        ("no-user-namespaces", "/usr/bin/bwrap failed: bwrap: ", False),
    ]

    def test_the_window_works_unconfined_after_one_warning_line(self):
        for mode, reason, bus in self.cases:
            with self.subTest(mode=mode):
                wrapper = [sys.executable, BREAKER, mode, "--"]
                if subprocess.run([*wrapper, "true"], capture_output=True).returncode == 77:
                    self.skipTest(f"this host cannot set up {mode}")
                # A cache folder that the other user can write to.
                cache = tempfile.mkdtemp(prefix="morvik-cache-")
                self.addCleanup(shutil.rmtree, cache, True)
                env = {"XDG_CACHE_HOME": cache}
                if not bus:
                    env["DBUS_SESSION_BUS_ADDRESS"] = None
                self.dashboard.drain()
                app = self.launch(wrapper=wrapper, extra_env=env)
                loaded = self.dashboard.report("loaded")
                self.assertEqual(loaded["title"], "Morvik test dashboard")
                self.assertTrue(loaded["isCorva"])
                web = wait_for(lambda: web_processes(app.pid), what="a web process")
                for pid in web:
                    self.assertEqual(mount_namespace(pid), mount_namespace(app.pid))
                window = self.display.window_of(app.pid)
                shot = self.artifact(f"unsandboxed-{mode}.png")
                wait_for(lambda: os.path.getsize(self.display.screenshot(shot)) > 20_000,
                         timeout=15, step=0.2, what="the dashboard to be painted")

                self.display.close_window(window)
                self.assertEqual(app.wait(), 0)
                lines = app.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(WARNING + reason), lines[0])


class UnreachableBus(E2ETest):
    """A bus address naming a folder that is gone (a stale login's session,
    say): WebKit could not start the D-Bus proxy of a sandboxed web process,
    so the sandbox stays off, with one line, and the dashboard loads."""

    # The variable, and what GTK and WebKit themselves say about such a bus
    # besides Morvik's one line, if anything.
    cases = [
        ("DBUS_SESSION_BUS_ADDRESS", None),
        ("AT_SPI_BUS_ADDRESS", "accessibility bus|a11y bus"),
    ]

    def test_the_dashboard_loads_unconfined_after_one_warning_line(self):
        folder = tempfile.mkdtemp(prefix="morvik-bus-")
        self.addCleanup(shutil.rmtree, folder, True)
        gone = os.path.join(folder, "gone")
        for variable, toolkit_lines in self.cases:
            with self.subTest(variable=variable):
                self.dashboard.drain()
                app = self.launch(extra_env={variable: f"unix:path={gone}/bus,guid=0123"})
                loaded = self.dashboard.report("loaded")
                self.assertEqual(loaded["title"], "Morvik test dashboard")
                self.assertTrue(loaded["isCorva"])
                web = wait_for(lambda: web_processes(app.pid), what="a web process")
                for pid in web:
                    self.assertEqual(mount_namespace(pid), mount_namespace(app.pid))
                window = self.display.window_of(app.pid)
                self.display.close_window(window)
                self.assertEqual(app.wait(), 0)

                lines = [line for line in app.stderr().splitlines() if line]
                ours = [line for line in lines if line.startswith(WARNING)]
                self.assertEqual(ours, [f"{WARNING}{variable} names a socket in {gone}, which "
                                        "cannot be reached: No such file or directory"], lines)
                others = [line for line in lines if line not in ours]
                if toolkit_lines:
                    for line in others:
                        self.assertRegex(line, toolkit_lines)
                else:
                    self.assertEqual(others, [])
