"""The test dashboard on loopback. What it serves at "/" is the page of the
current scenario; the page reports what it sees by POSTing JSON to /report."""

import http.server
import json
import mimetypes
import os
import queue
import socket
import ssl
import struct
import threading
import time
import urllib.parse

from .settings import DEMO, PAGES, PORT, TLS_PORT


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
        # Paths a test answers itself: path -> function(handler, query).
        self.routes = {}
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

            def _redirect(self, url):
                """/redirect/STATUS?to=ADDRESS answers STATUS with that Location."""
                status = int(url.path[len("/redirect/"):])
                to = dict(urllib.parse.parse_qsl(url.query)).get("to", "/")
                return self._send(status, headers=[("Location", to)])

            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                dashboard.requests.append((url.path, self.headers.get("Cookie", "")))
                dashboard.request_headers.append((url.path, dict(self.headers.items())))
                if url.path == "/favicon.ico":
                    return self._send(404)
                if url.path in dashboard.texts:
                    return self._send(200, dashboard.texts[url.path].encode(),
                                      "text/plain; charset=utf-8")
                if url.path in dashboard.routes:
                    return dashboard.routes[url.path](self, dict(urllib.parse.parse_qsl(url.query)))
                if url.path.startswith("/redirect/"):
                    return self._redirect(url)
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
                url = urllib.parse.urlsplit(self.path)
                if url.path.startswith("/redirect/"):
                    return self._redirect(url)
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

    def reports_of(self, *kinds, timeout=30.0):
        """The next report of each kind, in whatever order the page sent them."""
        deadline = time.monotonic() + timeout
        found = {}
        while len(found) < len(kinds):
            left = deadline - time.monotonic()
            if left <= 0:
                missing = " ".join(k for k in kinds if k not in found)
                raise AssertionError(f"no report {missing} from the page within {timeout}s")
            try:
                item = self.reports.get(timeout=left)
            except queue.Empty:
                continue
            if item.get("kind") in kinds:
                found.setdefault(item["kind"], item)
        return [found[kind] for kind in kinds]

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
