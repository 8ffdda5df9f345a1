"""What a screen reader finds in a program's window: the accessible objects
of the web page it shows, read over the display's accessibility bus. For
pages WebDriver cannot reach, such as Morvik's own page after the web process
was stopped, whose WebDriver session ended with that process.

As a library: page_objects(env, pid) runs this file with the display's
environment and returns its findings. As a script (python3 screen_reader.py
PID) it prints them as JSON, one object per line: role, name, text and the
extents on the screen."""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def page_objects(env, pid, timeout=30):
    """The accessible objects of the web page in pid's window, in document
    order; [] while it has none."""
    # Debian's GObject bindings are only the system interpreter's.
    result = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "screen_reader.py"), str(pid)],
                            env=env, capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise AssertionError(f"the accessibility bus could not be read: {result.stderr[-2000:]}")
    return [json.loads(line) for line in result.stdout.splitlines() if line.strip()]


def find(objects, role):
    return [o for o in objects if o["role"] == role]


def _read(pid):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    def text_of(node):
        count = Atspi.Text.get_character_count(node)
        return Atspi.Text.get_text(node, 0, count) if count > 0 else ""

    def describe(node):
        role = node.get_role_name()
        entry = {"role": role, "name": node.get_name() or "", "text": ""}
        interfaces = node.get_interfaces()
        if "Text" in interfaces:
            entry["text"] = text_of(node)
        if "Component" in interfaces:
            box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
            entry.update(x=box.x, y=box.y, width=box.width, height=box.height)
        return entry

    def walk(node, inside_page, out, depth=0):
        if node is None or depth > 64:
            return
        try:
            role = node.get_role_name()
            if inside_page:
                out.append(describe(node))
            inside = inside_page or role == "document web"
            for i in range(node.get_child_count()):
                walk(node.get_child_at_index(i), inside, out, depth + 1)
        except gi.repository.GLib.Error:
            # An object that went away while it was read.
            return

    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except gi.repository.GLib.Error:
            continue
        walk(app, False, out)
    return out


if __name__ == "__main__":
    for item in _read(int(sys.argv[1])):
        print(json.dumps(item))
