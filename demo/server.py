#!/usr/bin/env python3
"""Serves the demo dashboard (demo/dashboard/) on loopback for scripts/demo,
and tells its page, at /data-folder, which folder the demo's Morvik keeps its
website data in.

Usage: demo/server.py PORT DATA_FOLDER"""

import functools
import http.server
import os
import sys

DASHBOARD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dashboard")


class Handler(http.server.SimpleHTTPRequestHandler):
    data_folder = ""

    def do_GET(self):
        if self.path != "/data-folder":
            return super().do_GET()
        body = self.data_folder.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    port, data_folder = int(sys.argv[1]), sys.argv[2]
    Handler.data_folder = data_folder
    handler = functools.partial(Handler, directory=DASHBOARD)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
