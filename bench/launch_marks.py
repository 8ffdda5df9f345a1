"""What the launch benchmarks see of a launch from outside the program, on
the monotonic clock that time.monotonic() reads:

- FirstPixels: when the test dashboard's dark header first shows on the
  X screen (the root window's pixels, read through Xlib every 2 ms), so that
  a program whose page is loaded but not yet painted is not counted early;
- ProcessStarts: when each process was started, from the kernel's process
  events (the netlink process connector; needs root), with its name.
"""

import ctypes
import os
import socket
import struct
import threading
import time

# The dashboard's header (#1c2733), sought in a column of the screen that
# every program's window covers (surf's is 800 pixels wide).
HEADER = (0x1C, 0x27, 0x33)
COLUMN_X, COLUMN_HEIGHT = 700, 300


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class FirstPixels:
    """Watches the screen of `display_name` from start() until the header
    shows or stop() is called."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.seen = None
        self._stop = threading.Event()
        self._thread = None

    def header_shown(self):
        image = self.x11.XGetImage(self.display, self.root, COLUMN_X, 0, 1, COLUMN_HEIGHT,
                                   0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return False
        try:
            img = image.contents
            blue, green, red = HEADER[2], HEADER[1], HEADER[0]
            for y in range(img.height):
                at = y * img.bytes_per_line
                if (img.data[at], img.data[at + 1], img.data[at + 2]) == (blue, green, red):
                    return True
            return False
        finally:
            self.x11.XFree(img.data)
            self.x11.XFree(image)

    def _watch(self):
        while not self._stop.is_set():
            if self.header_shown():
                self.seen = time.monotonic()
                return
            time.sleep(0.002)

    def start(self):
        self.seen = None
        self._stop.clear()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def wait(self, timeout=30):
        """The time the header first showed, or None."""
        if self._thread:
            self._thread.join(timeout)
        self.stop()
        return self.seen

    def stop(self):
        self._stop.set()
        if self._thread:
            self._thread.join()
            self._thread = None

    def close(self):
        self.stop()
        self.x11.XCloseDisplay(self.display)


# linux/netlink.h, linux/connector.h, linux/cn_proc.h
NETLINK_CONNECTOR, CN_IDX_PROC, CN_VAL_PROC = 11, 1, 1
NLMSG_DONE, PROC_CN_MCAST_LISTEN, PROC_CN_MCAST_IGNORE = 3, 1, 2
PROC_EVENT_EXEC, PROC_EVENT_EXIT = 2, 0x80000000


def _parent(pid):
    """The parent of a running process, or None."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            # The name, in parentheses, may hold spaces; the parent follows
            # the state after it.
            return int(f.read().rpartition(")")[2].split()[1])
    except (OSError, ValueError, IndexError):
        return None


class ProcessStarts:
    """Every exec on the machine while it listens: (monotonic seconds, pid,
    name), with the processes above it when it started, and every exit of
    those (in exits, by pid). available is False where the kernel refuses
    (not root)."""

    def __init__(self):
        self.events = []
        self.exits = {}
        self.available = True
        self._lock = threading.Lock()
        try:
            self.sock = socket.socket(socket.AF_NETLINK, socket.SOCK_DGRAM, NETLINK_CONNECTOR)
            self.sock.bind((0, CN_IDX_PROC))
            self._send(PROC_CN_MCAST_LISTEN)
        except OSError:
            self.available = False
            return
        self.sock.settimeout(0.2)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._listen, daemon=True)
        self._thread.start()

    def _send(self, op):
        payload = struct.pack("=I", op)
        cn = struct.pack("=IIIIHH", CN_IDX_PROC, CN_VAL_PROC, 0, 0, len(payload), 0) + payload
        header = struct.pack("=IHHII", 16 + len(cn), NLMSG_DONE, 0, 0, os.getpid())
        self.sock.send(header + cn)

    def _listen(self):
        while not self._stop.is_set():
            try:
                data = self.sock.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            event = data[16 + 20:]
            if len(event) < 24:
                continue
            what, _cpu, stamp = struct.unpack_from("=IIQ", event)
            pid, tgid = struct.unpack_from("=II", event, 16)
            if what == PROC_EVENT_EXIT and pid == tgid:
                with self._lock:
                    self.exits[pid] = stamp / 1e9
                continue
            if what != PROC_EVENT_EXEC:
                continue
            try:
                with open(f"/proc/{pid}/comm") as f:
                    name = f.read().strip()
            except OSError:
                name = "?"
            # Taken at once, while the process and its parents still run: a
            # machine shared with other work starts processes of the same
            # names, which are told apart by whose they are.
            above, at = [], pid
            while at and at > 1 and len(above) < 64:
                at = _parent(at)
                if at:
                    above.append(at)
            with self._lock:
                self.events.append((stamp / 1e9, pid, name, tuple(above)))

    def since(self, start, below=None):
        """The execs from `start` on, first first, as (seconds, pid, name);
        with `below`, only those of processes started under that one."""
        with self._lock:
            return sorted(e[:3] for e in self.events
                          if e[0] >= start and (below is None or below in e[3]))

    def ended(self, pid):
        """When that process ended, or None."""
        with self._lock:
            return self.exits.get(pid)

    def clear(self):
        with self._lock:
            self.events.clear()
            self.exits.clear()

    def close(self):
        if not self.available:
            return
        self._stop.set()
        self._thread.join()
        try:
            self._send(PROC_CN_MCAST_IGNORE)
        except OSError:
            pass
        self.sock.close()
