"""When the dashboard cannot be reached or its web process keeps crashing:
Morvik's own page in the real web view, its retries, the reload keys and the
crash page. What the page says is read over WebDriver."""

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from harness import (E2ETest, MORVIK, MORVIK_HTTPS, PORT, SYSTEM_TRUST_STORE, ResettingServer,
                     make_certificate, offline, wait_for, web_processes)
from accessible import page_headings, showing, wait_gone, wait_showing
from webdriver import Driver

ACL = "Command {} not allowed by ACL"
REFUSED_TITLE = ("const done = arguments[arguments.length - 1];"
                 "window.__CORVA_INTERNALS__.invoke('plugin:window|title')"
                 ".then((v) => done({ ok: v }), (e) => done({ error: String(e) }));")

# The notice after a crash's reload.
RELOADED_AFTER_CRASH = "The dashboard stopped unexpectedly and was loaded again."

# The wait, in seconds, that the shown page announces before Morvik retries.
RETRY_WAIT = "const e = document.getElementById('status'); return e && e.dataset.retrySeconds;"


def retry_wait(driver):
    """The shown page's wait, or 0 while it has none: a load that replaces
    the page midway ends the script with WebDriver's error instead."""
    value = driver.run(RETRY_WAIT)
    return int(value) if isinstance(value, str) else 0


def press(display, window, keys):
    """Real key presses at the window, as the X server gives them."""
    display.run("xdotool", "windowactivate", "--sync", str(window))
    display.run("xdotool", "key", "--clearmodifiers", keys)


# The Try again button of Morvik's page in the light colour scheme.
BUTTON_COLOUR = "#2352C4"


def shows_morviks_page(test, name):
    """Whether the screen, saved as artifact `name`, shows Morvik's page: its
    Try again button, a colour no test dashboard uses."""
    path = test.display.screenshot(test.artifact(name))
    histogram = test.display.run("convert", path, "-format", "%c", "histogram:info:-")
    for line in histogram.splitlines():
        count = line.split(":")[0].strip()
        if BUTTON_COLOUR in line and count.isdigit() and int(count) > 2000:
            return True
    return False


class RecoveryTest(E2ETest):
    def setUp(self):
        super().setUp()
        if not shutil.which("WebKitWebDriver"):
            self.skipTest("WebKitWebDriver is not installed")

    def drive(self, binary=None, process=None):
        driver = Driver(self.display.env, binary or MORVIK, process)
        self.addCleanup(driver.close)
        pid = driver.start()
        return driver, pid

    def page_heading(self, driver, expected, timeout=20.0):
        wait_for(lambda: driver.text("heading") == expected, timeout,
                 what=f"Morvik's page saying {expected!r}")

class Unreachable(RecoveryTest):
    dashboard_at_start = False

    def test_the_page_names_the_host_then_the_dashboard_loads_by_itself(self):
        driver, pid = self.drive()
        self.page_heading(driver, "Morvik cannot reach 127.0.0.1")
        self.assertIn("Morvik keeps trying", driver.text("detail"))
        wait_for(lambda: (driver.text("status") or "").startswith("Trying again"),
                 what="the retry line")
        self.assertEqual(driver.run("return document.activeElement.id"), "retry")
        self.assertEqual(driver.text("retry"), "Try again")
        # Technical details, closed until asked for: what the error said.
        self.assertEqual(driver.run("return document.querySelector('summary').textContent"),
                         "Technical details")
        self.assertFalse(driver.run("return document.getElementById('technical').open"))
        self.assertEqual(driver.text("technical-address"), f"http://127.0.0.1:{PORT}/")
        self.assertEqual(driver.text("technical-domain"), "g-io-error-quark")
        self.assertEqual(driver.text("technical-code"), "39")  # connection refused
        self.assertTrue(driver.text("technical-message"))
        self.assertRegex(driver.text("technical-time"), r"\d")
        driver.run("document.querySelector('summary').click()")
        wait_for(lambda: shows_morviks_page(self, "recovery-technical-details.png"),
                 what="Morvik's page on the screen")
        # The page has the dashboard's address and origin, and no more power.
        self.assertEqual(driver.run("return location.href"), f"http://127.0.0.1:{PORT}/")
        self.assertEqual(driver.run_async(REFUSED_TITLE),
                         {"error": ACL.format("plugin:window|title")})
        window = self.display.window_of(pid)
        self.assertEqual(self.display.title(window), "Morvik")
        wait_for(lambda: shows_morviks_page(self, "recovery-unreachable.png"),
                 what="Morvik's page on the screen")

        # The port opens; no input is sent. The longest wait is 30 s.
        self.open_dashboard()
        self.assertEqual(self.dashboard.report("loaded", timeout=45)["title"],
                         "Morvik test dashboard")
        self.assertEqual(self.display.title(window), "Morvik")


class AnotherSiteFails(RecoveryTest):
    """The dashboard leaves for a site that fails: Morvik's page names the
    host that failed, and stands at that site's address."""

    scenario = "elsewhere"

    def test_the_page_names_the_other_host_and_stands_at_its_address(self):
        driver, pid = self.drive()
        self.dashboard.report("loaded")
        self.page_heading(driver, "Morvik cannot reach 127.0.0.2")
        self.assertEqual(driver.run("return location.href"), f"http://127.0.0.2:{PORT}/")
        self.assertEqual(driver.run_async(REFUSED_TITLE),
                         {"error": ACL.format("plugin:window|title")})
        wait_for(lambda: (driver.text("status") or "").startswith("Trying again"),
                 what="the retry line")
        wait_for(lambda: shows_morviks_page(self, "recovery-other-host.png"),
                 what="Morvik's page on the screen")


class RedirectAway(RecoveryTest):
    scenario = "redirect_away"

    def test_a_redirect_the_window_cannot_follow_gets_morviks_page_at_the_dashboard(self):
        driver, pid = self.drive()
        self.dashboard.report("loaded")
        self.page_heading(driver, "Morvik cannot show this page")
        # Not at the data: address: reloading it loads the dashboard again, and
        # Morvik does not retry by itself.
        self.assertEqual(driver.run("return location.href"), self.dashboard.url)
        self.assertEqual(driver.run(RETRY_WAIT), "")
        self.assertEqual(driver.run_async(REFUSED_TITLE),
                         {"error": ACL.format("plugin:window|title")})
        wait_for(lambda: shows_morviks_page(self, "recovery-cannot-show.png"),
                 what="Morvik's page on the screen")
        driver.run("document.getElementById('retry').click()")
        self.assertEqual(self.dashboard.report("loaded")["visit"], 2)


class RedirectLoop(RecoveryTest):
    def test_a_redirect_loop_says_so_and_waits(self):
        self.dashboard.routes["/"] = lambda handler, query: handler._send(
            302, headers=[("Location", "/")])
        driver, pid = self.drive()
        self.page_heading(driver, "127.0.0.1 redirects too many times")
        self.assertIn("sending Morvik on from one address to another", driver.text("detail"))
        self.assertEqual(driver.run(RETRY_WAIT), "")
        self.assertIn("redirections", driver.text("technical-message"))
        wait_for(lambda: shows_morviks_page(self, "recovery-too-many-redirects.png"),
                 what="Morvik's page on the screen")


class Offline(RecoveryTest):
    """Morvik in a network namespace of its own, where the network monitor
    first sees no network and then one comes up."""

    dashboard_at_start = False

    def test_offline_page_then_the_network_coming_back_retries_at_once(self):
        env = dict(self.display.env, PYTHONDONTWRITEBYTECODE="1")
        result = subprocess.run(offline([sys.executable, "offline_scenario.py", MORVIK]),
                                env=env, capture_output=True, text=True, timeout=120,
                                cwd=os.path.dirname(os.path.abspath(__file__)))
        self.assertEqual(result.returncode, 0, result.stderr[-3000:])
        seen = json.loads(result.stdout.strip().splitlines()[-1])
        self.assertEqual(seen["heading"], "You are offline")
        self.assertIn("Morvik cannot reach 127.0.0.1 without a network connection", seen["detail"])
        # The dashboard came back on the network's return, seconds before the
        # 10 s wait of the page was over.
        self.assertLess(seen["waited"], seen["pending"] - 2, seen)


class Backoff(E2ETest):
    dashboard_at_start = False

    def test_retries_wait_longer_each_time_and_never_poll(self):
        server = ResettingServer()
        self.addCleanup(server.close)
        self.launch()
        attempts = wait_for(lambda: server.attempts() if len(server.attempts()) >= 4 else None,
                            timeout=30, what="four load attempts")
        first = attempts[0]
        gaps = [b - a for a, b in zip(attempts, attempts[1:])]
        # Waits of 1, 2 and 5 s; GLib's whole-second timers may fire up to a
        # quarter second early. A polling loop would make dozens of attempts.
        self.assertGreater(gaps[0], 0.7, gaps)
        self.assertGreater(gaps[1], 1.7, gaps)
        self.assertGreater(gaps[2], 4.7, gaps)
        self.assertEqual(len([t for t in server.attempts() if t - first < 12]), 4, gaps)


class ReloadKeys(E2ETest):
    scenario = "keys"

    def requests_for(self, path):
        return [{k.lower(): v for k, v in h.items()}
                for p, h in self.dashboard.request_headers if p == path]

    def test_f5_and_ctrl_r_reload_and_with_shift_they_pass_the_cache(self):
        # Everything is cacheable with validators. WebKit fetches the page of
        # any reload afresh; a plain reload revalidates its script, one past
        # the cache asks for both anew and revalidates nothing.
        self.dashboard.validators = True
        app = self.launch()
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        self.assertEqual(len(self.requests_for("/")), 1)

        # Other keys are still the page's.
        press(self.display, window, "x")
        self.assertEqual(self.dashboard.report("key")["key"], "x")

        # Plain reloads first: WebKit repeats the last reload's page request.
        cases = [("F5", False), ("ctrl+r", False), ("ctrl+shift+r", True), ("shift+F5", True)]
        for keys, past_cache in cases:
            with self.subTest(keys=keys):
                before = len(self.requests_for("/"))
                press(self.display, window, keys)
                self.dashboard.report("loaded")
                pages, scripts = self.requests_for("/"), self.requests_for("/report.js")
                self.assertEqual(len(pages), before + 1)
                self.assertEqual(pages[-1].get("pragma"), "no-cache" if past_cache else None)
                conditional = {"if-none-match", "if-modified-since"} & set(scripts[-1])
                self.assertEqual(bool(conditional), not past_cache, scripts[-1])
                self.assertNotIn("if-none-match", pages[-1])
        self.assertEqual(self.display.title(window), "Morvik")


class ServerErrors(E2ETest):
    def test_a_502_answer_stays_the_servers_own_page(self):
        self.dashboard.status = 502
        self.launch()
        self.assertEqual(self.dashboard.report("loaded")["title"], "Morvik test dashboard")
        self.assertEqual([p for p, _ in self.dashboard.requests if p == "/"], ["/"])


class Crashes(E2ETest):
    """WebDriver ends its session when the page crashes, so here Morvik's page
    is told from the dashboard by its Try again button's colour."""

    def kill_web_process(self, pid):
        victims = wait_for(lambda: web_processes(pid), what="the web process")
        for victim in victims:
            os.kill(victim, signal.SIGKILL)
        wait_for(lambda: not set(victims) & set(web_processes(pid)), what="the web process gone")

    def page_requests(self):
        return len([p for p, _ in self.dashboard.requests if p == "/"])

    def test_a_second_crash_within_a_minute_shows_the_crash_page_not_a_loop(self):
        app = self.launch()
        window = self.display.window_of(app.pid)
        self.dashboard.report("loaded")
        self.assertFalse(shows_morviks_page(self, "recovery-dashboard.png"))

        self.kill_web_process(app.pid)
        self.dashboard.report("loaded")  # the first crash reloads
        # ... and says so.
        wait_showing(self.display, app.pid, "label",
                     "The dashboard stopped unexpectedly and was loaded again.")
        self.display.screenshot(self.artifact("recovery-reloaded-notice.png"))

        before = self.page_requests()
        self.kill_web_process(app.pid)
        wait_for(lambda: shows_morviks_page(self, "recovery-crashed.png"),
                 what="the crash page")
        # The crash page says Morvik did not reload: the notice that it did
        # is gone.
        wait_gone(self.display, app.pid, "label",
                  "The dashboard stopped unexpectedly and was loaded again.")
        self.assertEqual(self.page_requests(), before)  # not reloaded
        press(self.display, window, "F5")
        self.dashboard.report("loaded")

        # Again within the minute: the crash page, and Try again, which has
        # the focus, pressed from the keyboard.
        self.kill_web_process(app.pid)
        wait_for(lambda: shows_morviks_page(self, "recovery-crashed-again.png"),
                 what="the crash page again")
        press(self.display, window, "Return")
        self.dashboard.report("loaded")
        self.assertEqual(self.display.title(window), "Morvik")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)


class FileRedirects(E2ETest):
    """A server (or a service worker) that redirects a frame's load to a file
    of this computer.
    WebKit refuses that redirect by ending the web process, which it reports
    as a crash; Morvik tells the two apart and takes the end for a refused
    navigation. WebDriver ends its session with the web process, so Morvik's
    page is read from its accessible tree."""

    scenario = "file_redirect"

    def redirect(self, way):
        """Has the page make its load that the server sends to a file."""
        self.dashboard.flags.add("go")
        self.assertEqual(self.dashboard.report("leaving")["way"], way)
        self.dashboard.flags.discard("go")

    def check(self, way):
        self.dashboard.transform = lambda path, body: body.replace(b"__WAY__", way.encode())
        app = self.launch()
        window = self.display.window_of(app.pid)
        self.dashboard.report("loaded")
        # The first: the page that made it is loaded again, as for a refused
        # navigation; it is no crash, so nothing says the dashboard stopped.
        self.redirect(way)
        self.dashboard.report("loaded")
        self.assertFalse(shows_morviks_page(self, f"file-redirect-{way}-again.png"))
        self.assertEqual(showing(self.display, app.pid, "label", RELOADED_AFTER_CRASH), [])
        # Again within the minute, twice: never the crash page, nor a loop
        # of loads, but Morvik's page for an answer it cannot show, which
        # waits for the user.
        for n in (2, 3):
            requests = len(self.dashboard.requests)
            self.redirect(way)
            wait_for(lambda: shows_morviks_page(self, f"file-redirect-{way}-{n}.png"),
                     what="Morvik's page on the screen")
            wait_for(lambda: page_headings(self.display, app.pid), what="the page's heading")
            self.assertEqual(page_headings(self.display, app.pid),
                             ["Morvik cannot show this page"])
            # Nothing more was asked of the server after the redirect.
            paths = [path for path, _ in self.dashboard.requests[requests:]]
            self.assertNotIn("/", paths)
            press(self.display, window, "Return")  # Try again, which has the focus
            self.dashboard.report("loaded")
        # None of them counted as a crash: the first real one is reloaded.
        for victim in web_processes(app.pid):
            os.kill(victim, signal.SIGKILL)
        self.dashboard.report("loaded")
        wait_showing(self.display, app.pid, "label", RELOADED_AFTER_CRASH)
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)

    def test_a_main_frame_redirect_to_a_file_is_a_refused_navigation_not_a_crash(self):
        self.check("main")

    def test_an_iframe_redirect_to_a_file_is_a_refused_navigation_not_a_crash(self):
        self.check("frame")

    def test_a_service_workers_redirect_to_a_file_is_a_refused_navigation_not_a_crash(self):
        self.check("worker")


class UntrustedCertificate(RecoveryTest):
    tls = True
    dashboard_at_start = False

    def test_the_not_secure_page_and_no_page_request_reaches_the_server(self):
        # Morvik trusts the test's certificate; the server shows another one.
        folder = tempfile.mkdtemp(prefix="morvik-tls-other-")
        self.addCleanup(shutil.rmtree, folder, True)
        self.open_dashboard(make_certificate(folder, "untrusted"))
        wrapper = os.path.join(folder, "morvik-trusting-one")
        with open(wrapper, "w") as f:
            f.write(TRUSTING_WRAPPER.format(certificate=self.certificate[0],
                                            store=SYSTEM_TRUST_STORE, binary=MORVIK_HTTPS))
        os.chmod(wrapper, 0o755)
        driver, pid = self.drive(wrapper, MORVIK_HTTPS)
        self.page_heading(driver, "The connection to 127.0.0.1 is not secure")
        self.assertIn("will not load the dashboard", driver.text("detail"))
        self.assertEqual(driver.run_async(REFUSED_TITLE),
                         {"error": ACL.format("plugin:window|title")})
        wait_for(lambda: shows_morviks_page(self, "recovery-not-secure.png"),
                 what="Morvik's page on the screen")
        # It retries (a network that asks for a sign-in can end it) ...
        wait_for(lambda: retry_wait(driver) >= 2, what="the page of a later attempt")
        self.assertEqual(driver.text("heading"), "The connection to 127.0.0.1 is not secure")
        # ... and the server never answered a request for the page.
        self.assertEqual(self.dashboard.requests, [])


class LoopbackProxy:
    """An http proxy on loopback that answers every request (the CONNECT of
    an https load) with `answer`, or closes the connection at once when it is
    None; or, with `listening` False, a port nobody listens on."""

    def __init__(self, answer=None, listening=True):
        self.answer = answer
        self.requests = []
        self.headers = []
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        if not listening:
            self.listener.close()
            return
        self.listener.listen(16)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                request = connection.recv(65536).decode(errors="replace")
                self.headers.append(request)
                self.requests.append(request.split("\r\n", 1)[0])
                if self.answer:
                    connection.sendall(self.answer)

    def close(self):
        self.listener.close()


class ProxyFailures(RecoveryTest):
    """A proxy that refuses, fails or cannot be reached is named on Morvik's
    page, which retries as for a dashboard that does not answer; one that asks
    for a password is left to WebKit's own question."""

    tls = True

    def drive_through(self, proxy):
        folder = tempfile.mkdtemp(prefix="morvik-proxy-")
        self.addCleanup(shutil.rmtree, folder, True)
        wrapper = os.path.join(folder, "morvik-trusting-one")
        with open(wrapper, "w") as f:
            f.write(TRUSTING_WRAPPER.format(certificate=self.certificate[0],
                                            store=SYSTEM_TRUST_STORE, binary=MORVIK_HTTPS))
        os.chmod(wrapper, 0o755)
        env = dict(self.display.env, https_proxy=f"http://127.0.0.1:{proxy.port}")
        driver = Driver(env, wrapper, MORVIK_HTTPS)
        self.addCleanup(driver.close)
        return driver, driver.start()

    def test_the_page_names_the_proxy_and_retries(self):
        # (the proxy, whether it sees a request)
        cases = [
            ("bad gateway", LoopbackProxy(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n"),
             True),
            ("forbidden", LoopbackProxy(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"),
             True),
            ("closes", LoopbackProxy(None), True),
            ("refuses", LoopbackProxy(listening=False), False),
        ]
        for name, proxy, answers in cases:
            with self.subTest(name):
                self.addCleanup(proxy.close)
                driver, pid = self.drive_through(proxy)
                self.page_heading(driver, f"The proxy server at 127.0.0.1:{proxy.port} did not answer")
                self.assertIn("through this proxy server", driver.text("detail"))
                if name == "bad gateway":
                    wait_for(lambda: shows_morviks_page(self, "recovery-proxy.png"),
                             what="Morvik's page on the screen")
                # It retries by itself.
                wait_for(lambda: retry_wait(driver) >= 2, what="the page of a later attempt")
                self.assertEqual(driver.text("heading"),
                                 f"The proxy server at 127.0.0.1:{proxy.port} did not answer")
                if answers:
                    self.assertTrue(len(proxy.requests) >= 2, proxy.requests)
                    self.assertTrue(proxy.requests[0].startswith(f"CONNECT 127.0.0.1:"), proxy.requests)
                # Nothing came through to the server, nor was anything saved.
                self.assertEqual(self.dashboard.requests, [])
                driver.close()

    def test_a_proxy_that_asks_for_a_password_gets_webkits_question(self):
        proxy = LoopbackProxy(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                              b"Proxy-Authenticate: Basic realm=\"office\"\r\n"
                              b"Content-Length: 0\r\n\r\n")
        self.addCleanup(proxy.close)
        driver, pid = self.drive_through(proxy)
        wait_for(lambda: proxy.requests, what="the proxy's first request")
        # WebKit's dialog takes the keyboard, its user name field first; what
        # it is given reaches the proxy.
        window = self.display.window_of(pid)
        self.display.run("xdotool", "windowactivate", "--sync", str(window))
        wait_for(lambda: self.type_into_question(proxy), what="the answer to reach the proxy")
        self.display.screenshot(self.artifact("recovery-proxy-password.png"))
        self.assertEqual(self.dashboard.requests, [])

    def type_into_question(self, proxy):
        """Types a user name and presses Enter; whether the proxy has it yet.
        The dialog may come after a moment: typing again into it replaces
        what a first try left in the field. Enter comes a moment after the
        name: pressed at once, it can answer the dialog before the name's
        last key has reached the field (the proxy then gets "m")."""
        self.display.run("xdotool", "key", "ctrl+a")
        self.display.run("xdotool", "type", "--delay", "40", "me")
        time.sleep(0.3)
        self.display.run("xdotool", "key", "Return")
        # "me:" and any password.
        return any("Proxy-Authorization: Basic bWU6" in r for r in proxy.headers)


# Starts the https build trusting only the test's certificate, as the harness
# does, for a driver that starts the binary itself.
TRUSTING_WRAPPER = """#!/bin/sh
u="unshare --mount"
[ "$(id -u)" -eq 0 ] || u="unshare --user --map-root-user --mount"
exec $u sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh {certificate} {store} {binary} "$@"
"""
