#!/usr/bin/env python3
"""A stand-in for a desktop program (a browser, a mail client, a file
manager's folder view) in the hand-off tests: it appends the arguments it was
started with, as one JSON line, to the file named by its first argument."""

import json
import sys

with open(sys.argv[1], "a") as record:
    record.write(json.dumps(sys.argv[2:]) + "\n")
