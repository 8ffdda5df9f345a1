"""A desktop notification server for the tests: it owns
org.freedesktop.Notifications on the session bus of the environment it runs
in, as a desktop's server does, and writes every call it gets to standard
output as a JSON line. "click ID" on standard input clicks notification ID
(its default action), as a user clicking it does.

    notification_server.py    (says {"ready": true} once it owns the name)

NotificationServer runs it for a test on the test display's session bus.
"""

import json
import os
import queue
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))


class NotificationServer:
    """The server on `display`'s session bus, and what it was sent."""

    def __init__(self, display):
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "notification_server.py")],
                                     env=display.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        self.records = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        ready = self.next(timeout=30)
        if not ready.get("ready"):
            raise RuntimeError(f"the notification server did not start: {ready}")

    def _read(self):
        for line in self.proc.stdout:
            self.records.put(json.loads(line))

    def next(self, timeout=20.0):
        try:
            return self.records.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"the notification server got nothing within {timeout}s")

    def notification(self, timeout=20.0):
        """The next notification shown."""
        while True:
            record = self.next(timeout)
            if record.get("call") == "Notify":
                return record

    def received(self):
        """Everything received so far and not yet taken."""
        items = []
        while not self.records.empty():
            items.append(self.records.get_nowait())
        return items

    def click(self, number):
        """Clicks notification `number`, as a user does."""
        self.proc.stdin.write(f"click {number}\n")
        self.proc.stdin.flush()
        while self.next().get("done") != "click":
            pass

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" name="id" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""
PATH = "/org/freedesktop/Notifications"
NAME = "org.freedesktop.Notifications"


def say(record):
    print(json.dumps(record), flush=True)


class Server:
    def __init__(self, loop):
        self.loop = loop
        self.connection = None
        self.next_id = 1

    def on_call(self, connection, sender, path, interface, method, parameters, invocation):
        args = parameters.unpack()
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test", "morvik", "1", "1.2")))
        elif method == "Notify":
            app_name, replaces, icon, summary, body, actions, hints, timeout = args
            number = replaces or self.next_id
            self.next_id += 1
            say({"call": "Notify", "id": number, "app_name": app_name, "summary": summary,
                 "body": body, "actions": actions, "hints": sorted(hints)})
            invocation.return_value(GLib.Variant("(u)", (number,)))
        elif method == "CloseNotification":
            say({"call": "CloseNotification", "id": args[0]})
            invocation.return_value(None)

    def emit(self, signal, value):
        self.connection.emit_signal(None, PATH, NAME, signal, value)

    def on_command(self, channel, condition):
        line = channel.readline()
        if not line:
            self.loop.quit()
            return False
        verb, _, argument = line.strip().partition(" ")
        if verb == "click":
            self.emit("ActionInvoked", GLib.Variant("(us)", (int(argument), "default")))
            self.emit("NotificationClosed", GLib.Variant("(uu)", (int(argument), 2)))
            say({"done": "click", "id": int(argument)})
        return True

    def on_bus(self, connection, name):
        self.connection = connection
        info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
        connection.register_object(PATH, info, self.on_call, None, None)

    def on_name(self, connection, name):
        say({"ready": True})

    def on_lost(self, connection, name):
        say({"error": "the name is taken"})
        self.loop.quit()


def main():
    global Gio, GLib
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    loop = GLib.MainLoop()
    server = Server(loop)
    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, server.on_bus,
                     server.on_name, server.on_lost)
    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, server.on_command)
    loop.run()


if __name__ == "__main__":
    main()
