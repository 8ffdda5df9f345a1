"""The displays the tests run Morvik on: Xvfb with a window manager, or a
headless Wayland compositor, each with a desktop session of its own."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from .processes import remove_runtime_dir, stop_process, wait_for


class DesktopSession:
    """What a desktop session gives its programs, added to `env` (which names
    its runtime folder): a session bus and a running accessibility bus, which
    the sandboxed web process reaches through a proxy."""

    def __init__(self, env):
        self.env = env
        # The services the bus starts (the desktop portal among them) look up
        # no network proxy: GLib's libproxy lookup in this network-less test
        # session blocks the portal for 25 s, and GTK's registration waits on
        # the portal. Morvik's own processes keep the environment they had.
        bus_env = dict(env, GIO_USE_PROXY_RESOLVER="dummy")
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                    env=bus_env, stdout=subprocess.PIPE,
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
        stop_process(self.bus)


class Display:
    """Xvfb on a free display number, with openbox so that windows get the
    decorations and close requests a desktop gives them, and a session of its
    own as a desktop has: a runtime folder, a session bus and a running
    accessibility bus (the sandboxed web process reaches it through a proxy)."""

    def __init__(self, window_manager=True, screen="1600x1000x24"):
        # Xvfb picks a free display itself and writes its number to the pipe,
        # so harnesses started side by side never race for one.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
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
            if proc:
                stop_process(proc)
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
        stop_process(self.proc)
        self._log.close()
        remove_runtime_dir(self.runtime_dir)
