"""What assistive technology sees of a program's own widgets (its bars,
buttons, labels and dialogs), read over the accessibility bus of the test's
display: the tests find what a user sees by its role and text, and click it
where it is on the screen.

Run as a program, it prints the widgets of process PID as JSON:

    accessible.py PID
"""

import json
import os
import subprocess
import sys

from harness import wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
# Web content has its own accessible tree, which is not what these tests read.
PAGE_ROLES = ("document web", "document frame")


def widgets(display, pid):
    """The widgets of process `pid` as dicts, in the tree's order (the order
    a screen reader reads them): role, name, x, y, width, height (on the
    screen), showing, sensitive, focused."""
    result = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "accessible.py"), str(pid)],
                            env=display.env, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError(f"the accessibility tree could not be read: {result.stderr}")
    return json.loads(result.stdout)


def page_headings(display, pid):
    """The texts of the headings of the page the program's web view shows,
    read from the page's own accessible tree (served by the web process)."""
    result = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "accessible.py"), "--headings",
                             str(pid)], env=display.env, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError(f"the page's accessible tree could not be read: {result.stderr}")
    return json.loads(result.stdout)


def showing(display, pid, role, name=None):
    """The widgets of that role (and name) that are on the screen."""
    return [w for w in widgets(display, pid)
            if w["role"] == role and w["showing"] and (name is None or w["name"] == name)]


class Accessibility:
    """One program's widgets on the screen, for a test that keeps reading the
    same program: its names and places by role."""

    def __init__(self, display, pid):
        self.display = display
        self.pid = pid

    def widgets(self, role, sensitive=False):
        """The widgets of that role on the screen (that take clicks, with
        `sensitive`), as (name, (x, y, width, height)) in the tree's order."""
        return [(w["name"], (w["x"], w["y"], w["width"], w["height"]))
                for w in showing(self.display, self.pid, role)
                if w["sensitive"] or not sensitive]

    def names(self, role):
        return [name for name, _ in self.widgets(role)]


def wait_showing(display, pid, role, name=None, sensitive=False, timeout=20.0):
    """The first widget of that role and name once it is on the screen (and
    takes clicks, with `sensitive`)."""
    def find():
        found = [w for w in showing(display, pid, role, name) if w["sensitive"] or not sensitive]
        return found[0] if found else None
    return wait_for(find, timeout, step=0.2, what=f"a {role} {name or ''} on the screen")


def focused(display, pid):
    """The widget that has the keyboard, or None."""
    found = [w for w in widgets(display, pid) if w["focused"] and w["showing"]]
    return found[0] if found else None


def wait_gone(display, pid, role, name=None, timeout=20.0):
    wait_for(lambda: not showing(display, pid, role, name), timeout, step=0.2,
             what=f"the {role} {name or ''} to go")


def click(display, widget, button="1"):
    """A real click in the middle of the widget."""
    x = widget["x"] + widget["width"] // 2
    y = widget["y"] + widget["height"] // 2
    display.run("xdotool", "mousemove", str(x), str(y), "click", button)


def _walk(node, pid, depth, out, atspi):
    if depth > 30:
        return
    try:
        # The page's tree is served by the web process, which cannot answer
        # while the page waits (on its beforeunload question, say): it is
        # never asked.
        if node.get_process_id() != pid:
            return
        role = node.get_role_name()
    except Exception:  # a widget that went away while it was read
        return
    if role in PAGE_ROLES:
        return
    if role != "application":
        extents = node.get_extents(atspi.CoordType.SCREEN)
        states = node.get_state_set()
        out.append({
            "role": role,
            "name": node.get_name() or "",
            "x": extents.x, "y": extents.y, "width": extents.width, "height": extents.height,
            "showing": states.contains(atspi.StateType.SHOWING),
            "sensitive": states.contains(atspi.StateType.SENSITIVE),
            "focused": states.contains(atspi.StateType.FOCUSED),
        })
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            _walk(child, pid, depth + 1, out, atspi)


def _walk_page(node, depth, out):
    """The headings of the page's tree below `node`, as their texts."""
    if depth > 40:
        return
    try:
        role = node.get_role_name()
        if role == "heading":
            text = node.get_text_iface()
            out.append(text.get_text(0, -1) if text else node.get_name() or "")
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                _walk_page(child, depth + 1, out)
    except Exception:  # a node that went away while it was read
        return


def _find_pages(node, depth, out, atspi):
    if depth > 30:
        return
    try:
        if node.get_role_name() in PAGE_ROLES:
            _walk_page(node, 0, out)
            return
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                _find_pages(child, depth + 1, out, atspi)
    except Exception:
        return


def main():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    pid = int(sys.argv[-1])
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            if "--headings" in sys.argv:
                _find_pages(app, 0, out, Atspi)
            else:
                _walk(app, pid, 0, out, Atspi)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
