"""Run inside a network namespace of its own (see test_recovery.Offline): no
network at first, then one comes up. Prints one JSON object with what it saw.

    offline_scenario.py MORVIK_BINARY [HEADING [SCREENSHOT]]

HEADING is the offline page's heading in the language of the environment's
locale ("You are offline" without one); SCREENSHOT, a PNG file to take of the
screen while the page waits."""

import json
import os
import subprocess
import sys
import time

import harness
from webdriver import Driver

RETRY_WAIT = "const e = document.getElementById('status'); return e && e.dataset.retrySeconds;"
SHOWN_AT = "return performance.timeOrigin;"
# What the page says of its language and direction, and what the web process
# says the user's language is.
LANGUAGE = ("return [document.documentElement.lang, document.documentElement.dir,"
            " navigator.language];")


def ip(*argv):
    subprocess.run(["ip", *argv], check=True, capture_output=True)


def main():
    binary = sys.argv[1]
    heading = sys.argv[2] if len(sys.argv) > 2 else "You are offline"
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    seen = {}
    # Loopback only: the network monitor sees no network.
    ip("link", "set", "lo", "up")
    driver = Driver(dict(os.environ), binary)
    try:
        driver.start()
        harness.wait_for(lambda: driver.text("heading") == heading, what="the offline page")
        seen["heading"] = driver.text("heading")
        seen["detail"] = driver.text("detail")
        # Wait until a page with a long wait (10 s) is up, then bring a
        # network up with the dashboard on loopback.
        harness.wait_for(lambda: str(driver.run(RETRY_WAIT)) == "10", timeout=30,
                         what="the page that waits 10 s")
        shown = driver.run(SHOWN_AT) / 1000
        seen["status"] = driver.text("status")
        seen["lang"], seen["dir"], seen["language"] = driver.run(LANGUAGE)
        if screenshot:
            subprocess.run(["import", "-window", "root", screenshot], check=True)
        dashboard = harness.Dashboard("basic")
        try:
            ip("link", "add", "v0", "type", "veth", "peer", "name", "v1")
            ip("addr", "add", "10.1.2.3/24", "dev", "v0")
            ip("link", "set", "v0", "up")
            ip("link", "set", "v1", "up")
            ip("route", "add", "default", "via", "10.1.2.1")
            up = time.time()
            dashboard.report("loaded", timeout=30)
            seen["waited"] = round(time.time() - up, 2)
            seen["pending"] = round(shown + 10 - up, 2)
        finally:
            dashboard.close()
    finally:
        driver.close()
    print(json.dumps(seen))


if __name__ == "__main__":
    main()
