"""End-to-end harness: a virtual X server, a test dashboard on loopback and a
real Morvik process built to load it.

The dashboard address is built into the binary, so the harness serves on the
fixed loopback port that the test build was compiled with, and e2e tests run
one at a time. What the dashboard serves at "/" is the page of the current
scenario; the page reports what it sees by POSTing JSON to /report.
"""

import http.cookies
import http.server
import json
import mimetypes
import os
import queue
import re
import shutil
import signal
import socket
import ssl
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "pages")
DEMO = os.path.join(HERE, "..", "..", "demo", "dashboard")
MORVIK = os.environ.get("MORVIK_E2E_BINARY", "")
MORVIK_HTTPS = os.environ.get("MORVIK_E2E_HTTPS_BINARY", "")
PORT = int(os.environ.get("MORVIK_E2E_PORT", "47613"))
# The https variant's dashboard is on its own port, so both can run at once.
TLS_PORT = PORT + 100
# Where GnuTLS, and so WebKit's network process, reads the trusted roots.
SYSTEM_TRUST_STORE = "/etc/ssl/certs/ca-certificates.crt"
ARTIFACTS = os.environ.get("MORVIK_E2E_ARTIFACTS", os.path.join(tempfile.gettempdir(), "morvik-e2e"))
# Set for the build whose programs carry AddressSanitizer and
# UndefinedBehaviorSanitizer: their reports are failures, and their own
# bookkeeping adds to the memory figures.
SANITIZED = os.environ.get("MORVIK_SANITIZE") == "1"
SANITIZER_REPORT = re.compile(r"ERROR: \w+Sanitizer|runtime error: |SUMMARY: \w+Sanitizer")


def sanitizer_reserve_kib():
    """Freed memory that AddressSanitizer holds back on purpose (its
    quarantine, so that a late use of a freed block is caught) and that
    counts in the program's memory figures; 0 without the sanitizer."""
    if not SANITIZED:
        return 0
    options = dict(item.split("=", 1) for item in os.environ.get("ASAN_OPTIONS", "").split(":")
                   if "=" in item)
    return int(options.get("quarantine_size_mb", "256")) * 1024


def wait_for(predicate, timeout=20.0, step=0.05, what="condition"):
    """Polls a cheap local predicate (a file, a window) until it holds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise AssertionError(f"timed out after {timeout}s waiting for {what}")


def process_tree(pid):
    """pid and every descendant."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def web_processes(pid):
    """The WebKit web processes under pid."""
    found = []
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/cmdline", "rb") as f:
                program = f.read().split(b"\0", 1)[0]
        except OSError:
            continue
        if os.path.basename(program) == b"WebKitWebProcess":
            found.append(p)
    return found


def session_processes(runtime_dir):
    """The running processes whose environment names runtime_dir as their
    runtime folder: what a session started, directly or not."""
    needle = f"XDG_RUNTIME_DIR={runtime_dir}".encode()
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if needle in f.read().split(b"\0"):
                    found.append(int(entry))
        except (OSError, ValueError):
            continue
    return found


def remove_runtime_dir(runtime_dir):
    """Removes a session's runtime folder once nothing of the session runs:
    the accessibility bus's services, or a web process on its way out, would
    otherwise make it again after it is gone."""
    deadline = time.monotonic() + 5
    while session_processes(runtime_dir) and time.monotonic() < deadline:
        time.sleep(0.05)
    for pid in session_processes(runtime_dir):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    shutil.rmtree(runtime_dir, True)


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


def process_names(pid):
    """The command names of pid and its descendants."""
    names = []
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return names


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total



def make_certificate(folder, name="dashboard"):
    """A self-signed certificate for 127.0.0.1, made for this run. Returns the
    paths of the certificate and its key."""
    cert, key = os.path.join(folder, f"{name}.pem"), os.path.join(folder, f"{name}.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-addext", "basicConstraints=critical,CA:TRUE",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


def trusting_only(certificate, argv):
    """argv run in a mount namespace of its own whose system trust store holds
    `certificate` and nothing else. The program is the shipped one; only what
    this one process tree trusts is changed. The process keeps argv's pid."""
    unshare = ["unshare", "--mount"] if os.geteuid() == 0 else \
        ["unshare", "--user", "--map-root-user", "--mount"]
    return [*unshare, "sh", "-c", 'mount --bind "$1" "$2" && shift 2 && exec "$@"', "sh",
            certificate, SYSTEM_TRUST_STORE, *argv]


def offline(argv):
    """argv run in a network namespace of its own, with no network at all: for
    builds whose dashboard address is not on loopback, so that no test ever
    sends a packet off this machine (a DNS lookup fails at once). The process
    keeps argv's pid."""
    unshare = ["unshare", "--net"] if os.geteuid() == 0 else \
        ["unshare", "--user", "--map-root-user", "--net"]
    return [*unshare, *argv]


class DesktopSession:
    """What a desktop session gives its programs, added to `env` (which names
    its runtime folder): a session bus and a running accessibility bus, which
    the sandboxed web process reaches through a proxy."""

    def __init__(self, env):
        self.env = env
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                    env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True)
        address = self.bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self._start_accessibility_bus()

    def _gdbus(self, *argv):
        return subprocess.run(["gdbus", "call", *argv], env=self.env, capture_output=True,
                              text=True, timeout=30)

    def _start_accessibility_bus(self):
        """Starts the accessibility bus and its registry, as a desktop session
        has them running: started on demand by the first window instead, they
        can take longer than GTK waits for its registration."""
        reply = self._gdbus("--session", "--dest", "org.a11y.Bus", "--object-path",
                            "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress")
        address = reply.stdout.strip().removeprefix("('").removesuffix("',)")
        if reply.returncode != 0 or not address:
            raise RuntimeError(f"no accessibility bus: {reply.stderr.strip()}")
        # A registry that went away while answering is started again by the
        # next call, as a desktop's bus does it.
        for _ in range(3):
            ping = self._gdbus("--address", address, "--dest", "org.a11y.atspi.Registry",
                               "--object-path", "/org/a11y/atspi/registry", "--method",
                               "org.freedesktop.DBus.Peer.Ping")
            if ping.returncode == 0:
                return
            time.sleep(0.5)
        raise RuntimeError(f"no accessibility registry: {ping.stderr.strip()}")

    def close(self):
        self.bus.stdout.close()
        if self.bus.poll() is None:
            self.bus.terminate()
            try:
                self.bus.wait(5)
            except subprocess.TimeoutExpired:
                self.bus.kill()


class Display:
    """Xvfb on a free display number, with openbox so that windows get the
    decorations and close requests a desktop gives them, and a session of its
    own as a desktop has: a runtime folder, a session bus and a running
    accessibility bus (the sandboxed web process reaches it through a proxy)."""

    def __init__(self, window_manager=True):
        # Xvfb picks a free display itself and writes its number to the pipe,
        # so harnesses started side by side never race for one.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24",
             "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.number = int(number)
        self.env = dict(os.environ, DISPLAY=f":{self.number}")
        self.env.pop("WAYLAND_DISPLAY", None)
        # The accessibility bus's socket lives in the runtime folder, or else
        # at one path per user that sessions side by side would fight over.
        self.runtime_dir = tempfile.mkdtemp(prefix="morvik-runtime-")
        self.env["XDG_RUNTIME_DIR"] = self.runtime_dir
        self.session = DesktopSession(self.env)
        self.wm = None
        if window_manager:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: self._run(["wmctrl", "-m"]).returncode == 0, timeout=60, what="openbox")

    def _run(self, argv, **kw):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, **kw)

    def run(self, *argv):
        result = self._run(list(argv))
        return result.stdout

    def windows(self, name="Morvik"):
        out = self._run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"]).stdout
        return [int(w) for w in out.split()]

    def window_of(self, pid, timeout=20.0):
        def find():
            out = self._run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)]).stdout
            ids = [int(w) for w in out.split()]
            return ids[-1] if ids else None
        return wait_for(find, timeout, what=f"a window of pid {pid}")

    def close_window(self, window):
        """Asks the window manager to close the window, as its close button does."""
        self._run(["wmctrl", "-i", "-c", hex(window)])

    def geometry(self, window):
        out = self._run(["xwininfo", "-id", str(window)]).stdout
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return int(values["Width"]), int(values["Height"])

    def title(self, window):
        return self._run(["xdotool", "getwindowname", str(window)]).stdout.strip()

    def has_icon(self, window):
        out = self._run(["xprop", "-id", str(window), "_NET_WM_ICON"]).stdout
        return "Icon (32 x 32)" in out

    def viewable(self, window):
        """Whether the window is mapped and visible on the screen."""
        out = self._run(["xwininfo", "-id", str(window)]).stdout
        return "Map State: IsViewable" in out

    def pixels(self, window):
        """The window's content as (width, height, RGB bytes)."""
        width, height = self.geometry(window)
        data = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"],
                              env=self.env, capture_output=True).stdout
        return width, height, data

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self._run(["import", "-window", "root", path])
        return path

    def close(self):
        self.session.close()
        for proc in (self.wm, self.xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
        remove_runtime_dir(self.runtime_dir)


class Weston:
    """A headless Wayland compositor (weston) on a private runtime folder and
    socket, and no X display. With the close module (WESTON_CLOSE_MODULE)
    loaded, close_windows() asks every window on screen to close, as a
    desktop's close button does."""

    def __init__(self, close_module=None):
        self.runtime_dir = tempfile.mkdtemp(prefix="morvik-wayland-")
        os.chmod(self.runtime_dir, 0o700)
        self.socket = "morvik-wayland-0"
        self.close_module = close_module or os.environ.get("MORVIK_WESTON_CLOSE", "")
        argv = ["weston", "--backend=headless-backend.so", "--use-pixman", "--no-config",
                "--idle-time=0",
                f"--socket={self.socket}", "--width=1600", "--height=1000"]
        if self.close_module:
            argv.append(f"--modules={self.close_module}")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime_dir)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"):
            env.pop(name, None)
        self.log_path = os.path.join(self.runtime_dir, "weston.log")
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self._log, stderr=subprocess.STDOUT)
        path = os.path.join(self.runtime_dir, self.socket)
        try:
            wait_for(lambda: os.path.exists(path) or self.proc.poll() is not None,
                     what="the weston socket")
            if self.proc.poll() is not None:
                raise RuntimeError(f"weston did not start:\n{self.log()}")
        except BaseException:
            self.close()
            raise
        self.env = dict(env, WAYLAND_DISPLAY=self.socket, GDK_BACKEND="wayland")
        try:
            self.session = DesktopSession(self.env)
        except BaseException:
            self.close()
            raise

    def log(self):
        self._log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def close_windows(self):
        """Asks every window to close (xdg_toplevel.close), through the module."""
        if not self.close_module:
            raise RuntimeError("weston runs without the close module")
        self.proc.send_signal(signal.SIGUSR1)

    def close(self):
        if getattr(self, "session", None):
            self.session.close()
            self.session = None
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._log.close()
        remove_runtime_dir(self.runtime_dir)


class Dashboard:
    """The test dashboard: serves the scenario page at "/" and any file of
    pages/ by name, sets and echoes cookies, and collects the page's reports."""

    def __init__(self, scenario="basic", certificate=None, port=None):
        """With `certificate` (the paths of a certificate and its key) it serves
        https on TLS_PORT, else http on PORT; `port` chooses another."""
        self.scenario = scenario
        self.reports = queue.Queue()
        self.requests = []
        self.flags = set()
        # Every GET's path and headers, in order.
        self.request_headers = []
        # The status of the scenario page, and whether pages are served
        # cacheable with validators (ETag, Last-Modified), answering 304 when
        # they match.
        self.status = 200
        self.validators = False
        # Plain texts served at their paths, ahead of the pages.
        self.texts = {}
        dashboard = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def _send(self, status, body=b"", content_type="text/html; charset=utf-8",
                      headers=(), cacheable=False, cache="no-store"):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                # The back/forward cache test needs pages that may be kept.
                if not cacheable:
                    self.send_header("Cache-Control", cache)
                for name, value in headers:
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                dashboard.requests.append((url.path, self.headers.get("Cookie", "")))
                dashboard.request_headers.append((url.path, dict(self.headers.items())))
                if url.path == "/favicon.ico":
                    return self._send(404)
                if url.path in dashboard.texts:
                    return self._send(200, dashboard.texts[url.path].encode(),
                                      "text/plain; charset=utf-8")
                if url.path.startswith("/flag/"):
                    # Lets a test tell a waiting page to go on.
                    raised = url.path[len("/flag/"):] in dashboard.flags
                    return self._send(200 if raised else 404, b"", "text/plain")
                name = dashboard.scenario if url.path == "/" else url.path.strip("/")
                query = dict(urllib.parse.parse_qsl(url.query))
                page = dashboard.file_for(os.path.basename(name))
                if not page:
                    return self._send(404, b"no such page")
                content_type = mimetypes.guess_type(page)[0] or "application/octet-stream"
                if content_type.startswith("text/"):
                    content_type += "; charset=utf-8"
                with open(page, "rb") as f:
                    body = dashboard.transform(page, f.read())
                body = body.replace(b"__COOKIE__", (self.headers.get("Cookie") or "").encode())
                headers = []
                if "csp" in query:
                    headers.append(("Content-Security-Policy", query["csp"]))
                if "set_cookie" in query:
                    headers.append(("Set-Cookie", query["set_cookie"] +
                                    "; Max-Age=86400; Path=/; SameSite=Lax"))
                if dashboard.validators:
                    etag = f'"{os.path.basename(page)}-1"'
                    if self.headers.get("If-None-Match") == etag:
                        return self._send(304, cache="no-cache", headers=[("ETag", etag)])
                    headers += [("ETag", etag),
                                ("Last-Modified", "Mon, 07 Dec 2026 10:00:00 GMT")]
                    return self._send(200, body, content_type, headers, cache="no-cache")
                self._send(dashboard.status if url.path == "/" else 200, body, content_type,
                           headers, cacheable="cacheable" in query)

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                data = self.rfile.read(length)
                if self.path == "/report":
                    try:
                        dashboard.reports.put(json.loads(data))
                    except ValueError:
                        dashboard.reports.put({"unreadable": data.decode(errors="replace")})
                    return self._send(204)
                self._send(404)

        http.server.ThreadingHTTPServer.allow_reuse_address = True
        port = port or (TLS_PORT if certificate else PORT)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        if certificate:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*certificate)
            # The handshake happens in the request's own thread: a client that
            # connects ahead and says nothing must not hold up the others.
            self.server.socket = context.wrap_socket(self.server.socket, server_side=True,
                                                     do_handshake_on_connect=False)
            # A refused handshake is the client's answer, not the server's fault.
            self.server.handle_error = lambda request, address: None
        self.url = f"{'https' if certificate else 'http'}://127.0.0.1:{port}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def file_for(self, name):
        """The file that serves a page name: a file of pages/, with or without .html."""
        for path in (os.path.join(PAGES, name), os.path.join(PAGES, name + ".html")):
            if os.path.isfile(path):
                return path
        return None

    def transform(self, path, body):
        return body

    def report(self, kind=None, timeout=30.0):
        """The next report (of that kind, when given) the page sent."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no report {kind or ''} from the page within {timeout}s")
            try:
                item = self.reports.get(timeout=left)
            except queue.Empty:
                continue
            if kind is None or item.get("kind") == kind:
                return item

    def drain(self):
        """Forgets every report received so far."""
        while not self.reports.empty():
            self.reports.get_nowait()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class ResettingServer:
    """Takes every connection on the dashboard's port and resets it at once,
    noting when by `clock`."""

    def __init__(self, clock=time.monotonic):
        self.clock = clock
        self.times = []
        self.socket = socket.socket()
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(("127.0.0.1", PORT))
        self.socket.listen(16)
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            self.times.append(self.clock())
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            connection.close()

    def attempts(self, gap=0.7):
        """Connection times, with the network stack's second connection of
        the same attempt (within `gap`, in the clock's units; under load it
        can come half a second late) counted as part of that attempt. GLib
        fires a whole-second timer at most a quarter second early, so a
        retry's connection is never within `gap` of the last attempt."""
        grouped = []
        for t in list(self.times):
            if not grouped or t - grouped[-1][-1] > gap:
                grouped.append([t])
            else:
                grouped[-1].append(t)
        return [g[0] for g in grouped]

    def close(self):
        self.socket.shutdown(socket.SHUT_RDWR)
        self.socket.close()


class DemoDashboard(Dashboard):
    """The demo dashboard of demo/dashboard/, served as is but for a probe that
    reports what its page shows once every call has settled."""

    PROBE = b'<script src="/report.js"></script><script src="/demo_probe.js"></script>\n'

    def __init__(self, port=PORT):
        super().__init__("index.html", port=port)

    def file_for(self, name):
        path = os.path.join(DEMO, name)
        return path if os.path.isfile(path) else super().file_for(name)

    def transform(self, path, body):
        if path == os.path.join(DEMO, "index.html"):
            assert b"</body>" in body
            return body.replace(b"</body>", self.PROBE + b"</body>")
        return body


class Morvik:
    """One Morvik process with its own data and home folders."""

    def __init__(self, display_env, data_home=None, extra_env=None, args=(), binary=None,
                 trust=None, wrapper=()):
        """`binary` defaults to the http test build; `trust`, a certificate
        file, becomes the only root the process trusts; `wrapper` is a command
        prefix that the program runs under, keeping its pid."""
        # What the harness makes for the process, it removes in discard().
        self._made_data_home = data_home is None
        self.data_home = data_home or tempfile.mkdtemp(prefix="morvik-data-")
        env = dict(display_env)
        env["XDG_DATA_HOME"] = self.data_home
        env.pop("CORVA_WEBVIEW_AUTOMATION", None)
        for name, value in (extra_env or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        self.stderr_path = tempfile.mktemp(prefix="morvik-stderr-")
        self._stderr = open(self.stderr_path, "wb")
        argv = [*wrapper, binary or MORVIK, *args]
        if trust:
            argv = trusting_only(trust, argv)
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self._stderr)

    @property
    def pid(self):
        return self.proc.pid

    def wait(self, timeout=20.0):
        try:
            return self.proc.wait(timeout)
        finally:
            self._stderr.close()

    def running(self):
        return self.proc.poll() is None

    def stderr(self):
        if not self._stderr.closed:
            self._stderr.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def discard(self):
        """Ends the process and removes the files the harness made for it."""
        self.kill()
        self._stderr.close()
        if os.path.exists(self.stderr_path):
            os.remove(self.stderr_path)
        if self._made_data_home:
            shutil.rmtree(self.data_home, ignore_errors=True)

    def sanitizer_report(self):
        """What a sanitizer wrote to standard error, if anything."""
        text = self.stderr()
        return text if SANITIZER_REPORT.search(text) else ""


DRAG_SOURCE = os.environ.get("MORVIK_DRAG_SOURCE", "")


def window_origin(display, window):
    """Where the window's content begins on the screen. (xdotool's geometry
    of a reparented window is off by the frame.)"""
    info = {}
    for line in display.run("xwininfo", "-id", str(window)).splitlines():
        key, _, value = line.strip().partition(":")
        info[key] = value.strip()
    return int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])


def start_drag(test, kind, payload, point):
    """Drags a file or a text from a real GTK drag source to a point of the
    screen with the pointer, as a user would, and holds it there. Returns the
    function that lets go."""
    display = test.display
    # "uris" offers a URI list exactly as given: a list, possibly empty.
    args = [kind, *payload] if kind == "uris" else [kind, payload]
    source = subprocess.Popen([DRAG_SOURCE, *args], env=display.env)
    test.addCleanup(source.wait)
    test.addCleanup(source.kill)
    test.drag_sources = getattr(test, "drag_sources", []) + [source]
    wait_for(lambda: display.run("xdotool", "search", "--onlyvisible", "--name",
                                 "^drag source$").strip(), what="the drag source")
    time.sleep(0.3)
    x, y = point
    steps = [("mousemove", "80", "80"), ("mousedown", "1")]
    for i in range(1, 21):
        steps.append(("mousemove", str(80 + (x - 80) * i // 20), str(80 + (y - 80) * i // 20)))
    for step in steps:
        display.run("xdotool", *step)
        time.sleep(0.03)
    # A few moves over the target so that the page sees the drag.
    for dx in (1, 2, 3, 2):
        display.run("xdotool", "mousemove", str(x + dx), str(y))
        time.sleep(0.1)
    return lambda: display.run("xdotool", "mouseup", "1")


class E2ETest(unittest.TestCase):
    """One display and one dashboard per test; Morvik processes are ended
    whatever happens."""

    scenario = "basic"
    window_manager = True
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
        return Display(self.window_manager)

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
