"""The base class of the end-to-end tests."""

import os
import shutil
import tempfile
import unittest

from .dashboard import Dashboard
from .displays import Display
from .morvik import Morvik
from .network import make_certificate
from .settings import ARTIFACTS, MORVIK, MORVIK_HTTPS


class E2ETest(unittest.TestCase):
    """One display and one dashboard per test; Morvik processes are ended
    whatever happens."""

    scenario = "basic"
    window_manager = True
    # The screen of the test's display, as Xvfb takes it: WIDTHxHEIGHTxDEPTH.
    screen = "1600x1000x24"
    # An https dashboard, loaded by the https build, which trusts only the
    # certificate made for this test.
    tls = False
    # A dashboard of another kind than the scenario's, such as DemoDashboard.
    dashboard_class = None
    # False: the dashboard's port stays closed until the test calls
    # open_dashboard().
    dashboard_at_start = True

    def setUp(self):
        binary = MORVIK_HTTPS if self.tls else MORVIK
        if not binary or not os.path.exists(binary):
            self.skipTest("the test build of Morvik is not given")
        self.binary = binary
        self.certificate = None
        if self.tls:
            folder = tempfile.mkdtemp(prefix="morvik-tls-")
            self.addCleanup(shutil.rmtree, folder, True)
            self.certificate = make_certificate(folder)
        self.display = self.open_display()
        self.addCleanup(self.display.close)
        self.dashboard = None
        if self.dashboard_at_start:
            self.open_dashboard()
        self.processes = []

    def open_display(self):
        return Display(self.window_manager, self.screen)

    def open_dashboard(self, certificate=None):
        """Starts serving the dashboard (with `certificate` in place of the
        test's own, when given)."""
        self.dashboard = (self.dashboard_class() if self.dashboard_class
                          else Dashboard(self.scenario, certificate or self.certificate))
        self.addCleanup(self.dashboard.close)
        return self.dashboard

    def launch(self, **kw):
        if self.tls:
            kw.setdefault("binary", self.binary)
            kw.setdefault("trust", self.certificate[0])
        app = Morvik(self.display.env, **kw)
        self.processes.append(app)
        # Cleanups run last first: the process is ended, then its report read,
        # then its files removed.
        self.addCleanup(app.discard)
        self.addCleanup(self._no_sanitizer_report, app)
        self.addCleanup(app.kill)
        return app

    def _no_sanitizer_report(self, app):
        report = app.sanitizer_report()
        if report:
            self.fail(f"the sanitizer reported on pid {app.pid}:\n{report}")

    def artifact(self, name):
        return os.path.join(ARTIFACTS, name)
