"""Driving Morvik with WebKit's WebDriver: allowed only when
CORVA_WEBVIEW_AUTOMATION is exactly "true"."""

import os
import shutil
import tempfile
import threading

from harness import E2ETest, MORVIK, process_names, wait_for
from webdriver import Driver


class WebDriver(E2ETest):
    def setUp(self):
        super().setUp()
        if not shutil.which("WebKitWebDriver"):
            self.skipTest("WebKitWebDriver is not installed")

    def start_driver(self, automation):
        self.data_home = tempfile.mkdtemp(prefix="morvik-webdriver-")
        self.addCleanup(shutil.rmtree, self.data_home, True)
        env = dict(self.display.env, XDG_DATA_HOME=self.data_home)
        self.driver = Driver(env, MORVIK, automation=automation)
        self.addCleanup(self.driver.close)

    @staticmethod
    def answer(call, *args):
        """What the driver answered; no answer in time counts as an error."""
        try:
            return call(*args)
        except TimeoutError:
            return {"error": "timeout"}

    def request(self, method, path, body=None, timeout=60):
        return self.answer(self.driver.request, method, path, body, timeout)

    def new_session(self, timeout=60):
        return self.answer(self.driver.new_session, timeout)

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
                self.assertIn(os.path.basename(MORVIK)[:15], process_names(self.driver.server.pid))
                # Refused automation never hands the driver a session: it
                # errs, or waits for one that never comes (a session that
                # is allowed starts in about a second).
                asking.join()
                session = answer["session"]
                self.assertNotIn("sessionId", session, session)
                self.assertIn("error", session)
