#!/usr/bin/env python3
"""A stand-in for a desktop program (a browser, a mail client, a file
manager's folder view) in the hand-off tests: it appends the arguments it was
started with, as one JSON line, to the file named by its first argument, and
the environment it was started with (its /proc/PID/environ) to that name
with ".environ" added."""

import json
import sys

with open("/proc/self/environ", "rb") as f:
    environ = dict(entry.decode("utf-8", "replace").partition("=")[::2]
                   for entry in f.read().split(b"\0") if entry)
with open(sys.argv[1] + ".environ", "a") as record:
    record.write(json.dumps(environ) + "\n")
with open(sys.argv[1], "a") as record:
    record.write(json.dumps(sys.argv[2:]) + "\n")
