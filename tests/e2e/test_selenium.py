"""Driving Morvik as a test engineer does: Selenium's Python client talking to
WebKitWebDriver, which starts Morvik and drives its real window."""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import warnings

from harness import E2ETest, HERE, MORVIK, end_processes_naming, process_tree, wait_for
from webdriver import WebKitWebDriver

try:
    from selenium import webdriver
    from selenium.webdriver.common.by import By
except ImportError:
    webdriver = None

# Selenium's own WebKitGTK defaults trip its own deprecation check.
warnings.filterwarnings("ignore", "platform is not a w3c capability")

OTHER_VERSION = os.environ.get("MORVIK_OTHER_VERSION", "")
ROOT = os.path.dirname(os.path.dirname(HERE))
ACL = "Command {} not allowed by ACL"

# Calls the bridge from the page and hands back what it answered.
BRIDGE_CALL = """
const done = arguments[arguments.length - 1];
window.__CORVA_INTERNALS__.invoke(arguments[0]).then(
    (value) => done({ok: value}), (error) => done({error: String(error)}));
"""


def package_version():
    with open(os.path.join(ROOT, "cmake", "Identity.cmake")) as f:
        return re.search(r"^set\(MORVIK_VERSION (\S+)\)$", f.read(), re.M).group(1)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


class Selenium(E2ETest):
    scenario = "form"

    def setUp(self):
        if webdriver is None:
            self.skipTest(f"Selenium is not importable by {sys.executable} (python3-selenium)")
        if not shutil.which("WebKitWebDriver"):
            self.skipTest("WebKitWebDriver is not installed (webkit2gtk-driver)")
        super().setUp()

    def environment(self, automation):
        data_home = tempfile.mkdtemp(prefix="morvik-selenium-")
        self.addCleanup(shutil.rmtree, data_home, True)
        # The driver's Morvik may still be ending when the test does.
        self.addCleanup(end_processes_naming, data_home, "XDG_DATA_HOME")
        env = dict(self.display.env, XDG_DATA_HOME=data_home)
        env.pop("CORVA_WEBVIEW_AUTOMATION", None)
        if automation is not None:
            env["CORVA_WEBVIEW_AUTOMATION"] = automation
        return env

    def start_driver(self, automation):
        """A WebKitWebDriver of this test's own; its URL."""
        driver = WebKitWebDriver(self.environment(automation))
        self.addCleanup(driver.close)
        self.driver_process = driver
        return driver.url

    @staticmethod
    def _end_group(process):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()

    @staticmethod
    def options(binary=MORVIK):
        options = webdriver.WebKitGTKOptions()
        options.binary_location = binary
        options.set_capability("browserName", "Morvik")
        return options

    def session(self, binary=MORVIK):
        driver = webdriver.Remote(command_executor=self.start_driver("true"),
                                  options=self.options(binary))
        self.addCleanup(driver.quit)
        return driver

    def pixel(self, png, x, y):
        out = subprocess.run(["convert", png, "-crop", f"1x1+{x}+{y}", "-format",
                              "%[hex:u.p{0,0}]", "info:"], capture_output=True, text=True)
        return out.stdout.strip()[:6].lower()

    def test_a_session_types_clicks_reads_scripts_measures_and_screenshots(self):
        driver = self.session()
        self.assertEqual(driver.capabilities["browserName"], "Morvik")
        self.assertEqual(driver.title, "Morvik test dashboard")

        driver.find_element(By.ID, "name").send_keys("Ada Lovelace")
        driver.find_element(By.ID, "greet").click()
        self.assertEqual(driver.find_element(By.ID, "greeting").text, "Hello, Ada Lovelace!")

        # Scripts run in the page; the bridge answers them as it answers the
        # page itself.
        self.assertEqual(driver.execute_script("return document.getElementById('name').value"),
                         "Ada Lovelace")
        self.assertIs(driver.execute_script("return window.isCorva"), True)
        for command in ("plugin:window|title", "plugin:window|set_title"):
            with self.subTest(command=command):
                self.assertEqual(driver.execute_async_script(BRIDGE_CALL, command),
                                 {"error": ACL.format(command)})

        # Automation changes none of the window's fixed behaviour: window.open
        # opens nothing, and the window's title does not follow the page's.
        self.assertIs(driver.execute_script("return window.open('/plain.html', '_blank')"), None)
        self.assertEqual(len(driver.window_handles), 1)
        driver.execute_script("document.title = 'Renamed by the page'")
        self.assertEqual(driver.title, "Renamed by the page")
        self.assertEqual(len(self.display.windows("Morvik")), 1)
        self.assertEqual(self.display.windows("Renamed by the page"), [])

        self.assertEqual(driver.get_window_size(), {"width": 1200, "height": 800})

        shot = self.artifact("selenium-form.png")
        os.makedirs(os.path.dirname(shot), exist_ok=True)
        self.assertTrue(driver.save_screenshot(shot))
        self.assertEqual(png_size(shot), (1200, 800))
        # The page as rendered: the dark header above the light page.
        self.assertEqual(self.pixel(shot, 5, 5), "1c2733")
        self.assertEqual(self.pixel(shot, 5, 400), "f4f6f8")

        driver.quit()
        # The session drove the real window: ending it ends Morvik.
        wait_for(lambda: len(process_tree(self.driver_process.pid)) == 1,
                 what="Morvik to end with the session")

    def test_the_reported_version_is_the_package_version(self):
        if not OTHER_VERSION or not os.path.exists(OTHER_VERSION):
            self.fail("MORVIK_OTHER_VERSION is not set")
        for binary, version in ((MORVIK, package_version()), (OTHER_VERSION, "3.14.159")):
            with self.subTest(binary=os.path.basename(binary)):
                driver = self.session(binary)
                self.assertEqual((driver.capabilities["browserName"],
                                  driver.capabilities["browserVersion"]), ("Morvik", version))
                driver.quit()

    def outliving_launcher(self):
        """A binary for the driver that starts Morvik as its child. A driver
        that gets no session ends the process it started at once, often
        before the dashboard loads; Morvik started this way lives on, so the
        test sees it start and show the dashboard. The launcher's folder and
        the file in it that names Morvik's pid."""
        folder = tempfile.mkdtemp(prefix="morvik-launcher-")
        self.addCleanup(shutil.rmtree, folder, True)
        pid_file = os.path.join(folder, "pid")
        launcher = os.path.join(folder, "morvik")
        with open(launcher, "w") as f:
            f.write(f'#!/bin/sh\n"{MORVIK}" &\necho $! > "{pid_file}"\nwait\n')
        os.chmod(launcher, 0o755)

        def end_morvik():
            if os.path.exists(pid_file):
                with open(pid_file) as f:
                    try:
                        os.kill(int(f.read()), signal.SIGKILL)
                    except (ProcessLookupError, ValueError):
                        pass
        self.addCleanup(end_morvik)
        return launcher

    def test_without_the_switch_no_session_starts(self):
        # The same request, launcher and dashboard with the switch on shows
        # that the switch alone decides.
        for automation, allowed in (("true", True), (None, False)):
            with self.subTest(automation=automation):
                self.dashboard.drain()
                url = self.start_driver(automation)
                options = self.options(self.outliving_launcher())
                outcome = {}

                def start():
                    try:
                        outcome["driver"] = webdriver.Remote(command_executor=url,
                                                             options=options)
                    except Exception as error:  # noqa: BLE001 - any refusal will do
                        outcome["error"] = error
                attempt = threading.Thread(target=start, daemon=True)
                attempt.start()
                # Morvik did start under the driver and show the dashboard.
                self.assertEqual(self.dashboard.report("loaded")["title"],
                                 "Morvik test dashboard")
                # A refused session may also never be answered; an allowed
                # one starts in about a second.
                attempt.join(30)
                if "driver" in outcome:
                    outcome["driver"].quit()
                self.assertEqual("driver" in outcome, allowed, outcome)

    def test_the_readme_example_runs_as_written(self):
        with open(os.path.join(ROOT, "README.md")) as f:
            readme = f.read()
        section = readme.split("## Automated testing with WebDriver", 1)[1]
        example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
        placeholder = 'os.path.abspath("build/morvik")'
        self.assertIn(placeholder, example)
        folder = tempfile.mkdtemp(prefix="morvik-example-")
        self.addCleanup(shutil.rmtree, folder, True)
        script = os.path.join(folder, "example.py")
        with open(script, "w") as f:
            f.write(example.replace(placeholder, repr(MORVIK)))
        example_run = subprocess.Popen([sys.executable, script], cwd=folder, text=True,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       env=self.environment("true"), start_new_session=True)
        # Whatever the example leaves behind (its driver, Morvik) goes with it.
        self.addCleanup(self._end_group, example_run)
        # The driver, Morvik and its web process start one after the other;
        # under the sanitizers on two busy cores that took over two minutes.
        stdout, stderr = example_run.communicate(timeout=300)
        result = subprocess.CompletedProcess(script, example_run.returncode, stdout, stderr)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], f"Morvik {package_version()}")
        self.assertIn("Morvik test dashboard", lines)
        self.assertIn(ACL.format("plugin:window|title"), lines)
        self.assertEqual(png_size(os.path.join(folder, "morvik.png")), (1200, 800))
