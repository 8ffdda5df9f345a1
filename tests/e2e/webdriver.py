"""WebKitWebDriver for the tests and benchmarks, and a small W3C client for
reading what Morvik's web view shows. The driver starts the Morvik binary
itself, with automation allowed, so a session drives the real window and web
view."""

import json
import os
import signal
import socket
import subprocess
import urllib.error
import urllib.request

from harness import process_tree, wait_for


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKitWebDriver:
    """A WebKitWebDriver on a free loopback port, listening once this
    returns. Closing it ends everything it started, Morvik too."""

    def __init__(self, env):
        self.port = free_port()
        self.url = f"http://127.0.0.1:{self.port}"
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(self._listening, what="WebKitWebDriver")
        except BaseException:
            self.close()
            raise

    @property
    def pid(self):
        return self.process.pid

    def _listening(self):
        with socket.socket() as s:
            return s.connect_ex(("127.0.0.1", self.port)) == 0

    def close(self):
        for pid in reversed(process_tree(self.process.pid)):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process.wait()


class Driver:
    def __init__(self, env, binary, process=None, args=(), automation="true"):
        """`env` is the display's environment; `binary` is started by the
        driver when the session is made, and `process` (when it is a wrapper)
        is the Morvik binary it ends up running. `automation` is the value of
        the switch that Morvik sees."""
        self.binary = binary
        self.process = process or binary
        self.args = list(args)
        self.server = WebKitWebDriver(dict(env, CORVA_WEBVIEW_AUTOMATION=automation))
        self.session = None

    def request(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(f"{self.server.url}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as response:
                return json.loads(response.read())["value"]
        except urllib.error.HTTPError as error:
            return json.loads(error.read())["value"]

    def new_session(self, timeout=60):
        """The driver's answer to a request for a session of the binary."""
        return self.request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": self.binary, "args": self.args}}}}, timeout)

    def start(self):
        """Makes the session, which starts Morvik; returns its pid."""
        value = self.new_session()
        if "sessionId" not in value:
            raise AssertionError(f"no WebDriver session: {value}")
        self.session = value["sessionId"]
        return self.morvik_pid()

    def morvik_pid(self):
        name = os.path.basename(self.process)[:15]
        for pid in process_tree(self.server.pid):
            if comm(pid) == name:
                return pid
        return None

    def run(self, script, *args):
        """The value of `script` (a function body) run in the page."""
        value = self.request("POST", f"/session/{self.session}/execute/sync",
                             {"script": script, "args": list(args)})
        return value

    def run_async(self, script, *args):
        """The value that `script` hands to its last argument, the callback."""
        return self.request("POST", f"/session/{self.session}/execute/async",
                            {"script": script, "args": list(args)})

    def text(self, element_id):
        """The text of the page's element of that id, or None."""
        value = self.run("const e = document.getElementById(arguments[0]);"
                         "return e ? e.textContent : null;", element_id)
        return value if isinstance(value, str) or value is None else None

    def close(self):
        self.server.close()


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""
