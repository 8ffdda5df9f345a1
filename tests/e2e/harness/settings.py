"""What the build hands the harness through the environment, and where the
harness finds its pages.

The dashboard address is built into the test binaries, so the harness serves
on the fixed loopback port that they were compiled with."""

import os
import re
import tempfile

# tests/e2e, where the suites and their pages are.
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGES = os.path.join(HERE, "pages")
DEMO = os.path.join(HERE, "..", "..", "demo", "dashboard")
MORVIK = os.environ.get("MORVIK_E2E_BINARY", "")
MORVIK_HTTPS = os.environ.get("MORVIK_E2E_HTTPS_BINARY", "")
PORT = int(os.environ.get("MORVIK_E2E_PORT", "29613"))
# The https variant's dashboard is on its own port, so both can run at once.
TLS_PORT = PORT + 100
# Where GnuTLS, and so WebKit's network process, reads the trusted roots.
SYSTEM_TRUST_STORE = "/etc/ssl/certs/ca-certificates.crt"
ARTIFACTS = os.environ.get("MORVIK_E2E_ARTIFACTS", os.path.join(tempfile.gettempdir(), "morvik-e2e"))
# Offers a file or a text for the drag-and-drop tests.
DRAG_SOURCE = os.environ.get("MORVIK_DRAG_SOURCE", "")
# Set for the build whose programs carry AddressSanitizer and
# UndefinedBehaviorSanitizer: their reports are failures, and their own
# bookkeeping adds to the memory figures.
SANITIZED = os.environ.get("MORVIK_SANITIZE") == "1"
SANITIZER_REPORT = re.compile(r"ERROR: \w+Sanitizer|runtime error: |SUMMARY: \w+Sanitizer")
