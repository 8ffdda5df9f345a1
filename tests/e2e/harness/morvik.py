"""One Morvik process as the tests start it, and what it wrote."""

import os
import shutil
import subprocess
import tempfile
import time

from .network import trusting_only
from .processes import end_processes_naming
from .settings import MORVIK, SANITIZED, SANITIZER_REPORT


def sanitizer_reserve_kib():
    """Freed memory that AddressSanitizer holds back on purpose (its
    quarantine, so that a late use of a freed block is caught) and that
    counts in the program's memory figures; 0 without the sanitizer."""
    if not SANITIZED:
        return 0
    options = dict(item.split("=", 1) for item in os.environ.get("ASAN_OPTIONS", "").split(":")
                   if "=" in item)
    return int(options.get("quarantine_size_mb", "256")) * 1024


def remove_data_home(folder):
    """Removes a data folder once nothing that names it runs. A WebKit
    process that was on its way out can still make a file in it after the
    first removal, so the removal is tried again until the folder stays
    gone."""
    for _ in range(20):
        end_processes_naming(folder, "XDG_DATA_HOME")
        shutil.rmtree(folder, ignore_errors=True)
        time.sleep(0.1)
        if not os.path.exists(folder):
            return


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
        end_processes_naming(self.data_home, "XDG_DATA_HOME")
        if self._made_data_home:
            remove_data_home(self.data_home)

    def sanitizer_report(self):
        """What a sanitizer wrote to standard error, if anything."""
        text = self.stderr()
        return text if SANITIZER_REPORT.search(text) else ""
