"""Driving Morvik with WebKit's WebDriver: allowed only when
CORVA_WEBVIEW_AUTOMATION is exactly "true"."""

import json
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import os
import signal
import threading

from harness import E2ETest, MORVIK, process_names, process_tree, wait_for


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver(E2ETest):
    def setUp(self):
        super().setUp()
        if not shutil.which("WebKitWebDriver"):
            self.skipTest("WebKitWebDriver is not installed")

    def start_driver(self, automation):
        self.port = free_port()
        self.data_home = tempfile.mkdtemp(prefix="morvik-webdriver-")
        self.addCleanup(shutil.rmtree, self.data_home, True)
        env = dict(self.display.env, XDG_DATA_HOME=self.data_home,
                   CORVA_WEBVIEW_AUTOMATION=automation)
        driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self._end_tree, driver)
        self.driver = driver
        wait_for(lambda: self._listening(), what="WebKitWebDriver")

    @staticmethod
    def _end_tree(driver):
        # The driver starts Morvik itself; end whatever it started too.
        for pid in reversed(process_tree(driver.pid)):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        driver.wait()

    def _listening(self):
        with socket.socket() as s:
            return s.connect_ex(("127.0.0.1", self.port)) == 0

    def request(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data,
                                     method=method, headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as response:
                return json.loads(response.read())["value"]
        except urllib.error.HTTPError as error:
            return json.loads(error.read())["value"]
        except TimeoutError:
            return {"error": "timeout"}

    def new_session(self, timeout=60):
        return self.request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": MORVIK, "args": []}}}}, timeout)

    def test_true_allows_a_session_that_reads_the_dashboard_title(self):
        self.start_driver("true")
        session = self.new_session()
        self.assertIn("sessionId", session, session)
        self.assertEqual(session["capabilities"]["browserName"], "Morvik")
        sid = session["sessionId"]
        wait_for(lambda: self.request("GET", f"/session/{sid}/title") == "Morvik test dashboard",
                 what="the dashboard title over WebDriver")
        self.request("DELETE", f"/session/{sid}")

    def test_other_values_do_not_allow_automation(self):
        for value in ("1", "TRUE"):
            with self.subTest(value=value):
                self.dashboard.drain()
                self.start_driver(value)
                answer = {}
                asking = threading.Thread(
                    target=lambda: answer.update(session=self.new_session(timeout=15)))
                asking.start()
                self.addCleanup(asking.join)
                # The driver did start Morvik, which showed the dashboard:
                # what follows is about automation, not a failed start.
                loaded = self.dashboard.report("loaded", timeout=30)
                self.assertEqual(loaded["title"], "Morvik test dashboard")
                self.assertIn(os.path.basename(MORVIK)[:15], process_names(self.driver.pid))
                # Refused automation never hands the driver a session: it
                # errs, or waits for one that never comes (a session that
                # is allowed starts in about a second).
                asking.join()
                session = answer["session"]
                self.assertNotIn("sessionId", session, session)
                self.assertIn("error", session)
