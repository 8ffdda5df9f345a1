"""Finds a program's widgets through the accessibility bus, as a screen
reader does, so that a test can read GTK's own labels and click its buttons
where they are on the screen."""

import re
import subprocess

PAIR = re.compile(r"\('([^']*)', (?:objectpath )?'([^']*)'\)")
# Numbers, but not the 32 of a GVariant's "uint32".
NUMBER = re.compile(r"(?<!\w)-?\d+")
ROOT = "/org/a11y/atspi/accessible/root"
# ATSPI_STATE_SHOWING, a bit of the state set's first word.
SHOWING = 1 << 25
# ATSPI_STATE_SENSITIVE: the widget takes clicks.
SENSITIVE = 1 << 24


class Accessibility:
    def __init__(self, env, application="com.morvik.app"):
        self.env = env
        self.application = application
        reply = self._gdbus("--session", "--dest", "org.a11y.Bus", "--object-path",
                            "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress")
        self.address = reply.strip().removeprefix("('").removesuffix("',)")

    def _gdbus(self, *argv):
        result = subprocess.run(["gdbus", "call", *argv], env=self.env, capture_output=True,
                                text=True, timeout=20)
        if result.returncode != 0:
            raise RuntimeError(result.stderr.strip())
        return result.stdout.strip()

    def _call(self, node, method, *args):
        name, path = node
        return self._gdbus("--address", self.address, "--dest", name, "--object-path", path,
                           "--method", method, *args)

    def _children(self, node):
        return PAIR.findall(self._call(node, "org.a11y.atspi.Accessible.GetChildren"))

    def _text(self, node, method, *args):
        match = re.search(r"'((?:[^'\\]|\\.)*)'", self._call(node, method, *args))
        return match.group(1) if match else ""

    def _name(self, node):
        return self._text(node, "org.freedesktop.DBus.Properties.Get",
                          "org.a11y.atspi.Accessible", "Name")

    def _showing(self, node, sensitive=False):
        states = NUMBER.findall(self._call(node, "org.a11y.atspi.Accessible.GetState"))
        wanted = SHOWING | (SENSITIVE if sensitive else 0)
        return bool(states) and int(states[0]) & wanted == wanted

    def _extents(self, node):
        reply = self._call(node, "org.a11y.atspi.Component.GetExtents", "0")
        return tuple(int(n) for n in NUMBER.findall(reply)[:4])

    def widgets(self, role, sensitive=False):
        """The application's own widgets of that role that are on screen (and
        take clicks, with `sensitive`), as (name, (x, y, width, height)) in
        the tree's order. The web page's tree lives in another process and is
        not walked."""
        found = []
        for app in self._children(("org.a11y.atspi.Registry", ROOT)):
            if self._name(app) != self.application:
                continue
            todo = [app]
            while todo:
                node = todo.pop(0)
                node_role = self._text(node, "org.a11y.atspi.Accessible.GetRoleName")
                if node_role == role and self._showing(node, sensitive):
                    found.append((self._name(node), self._extents(node)))
                todo.extend(k for k in self._children(node) if k[0] == app[0])
        return found

    def names(self, role):
        return [name for name, _ in self.widgets(role)]
