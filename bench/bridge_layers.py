#!/usr/bin/env python3
"""Where a refused call's round trip goes, layer by layer, in the real web
view. On the scheme carrier each layer adds one part of the call to the one
before it: the raw corva:// fetch of the throughput benchmark; a POST with the
call's body and headers; that POST sent and its reply read as the page scripts
do; the same with the two registered callbacks and the promise of invoke; and
the refused call itself, which adds the ipc:// handler and the access check.
On the message carrier it times the raw round trip and the refused call, and
two new programs of the same length: a call of one JSON value, which is what
the raw round trip's reply is, and a call of two values, which is what every
callback script is.

    scripts/bench bridge_layers BUILD_DIR [ROUNDS]
"""

import statistics
import sys

from page_reports import page_reports


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    reports = page_reports(build, ("bridge_layers", "bridge_layers_message"), "layers", rounds,
                           timeout=180)
    for results in reports.values():
        print(f"{results[0]['carrier']} carrier, µs per round trip (median of {rounds} runs):")
        raw = statistics.median(result["layers"]["raw"] for result in results)
        for name in results[0]["layers"]:
            us = statistics.median(result["layers"][name] for result in results)
            print(f"  {name:45} {us:6.0f}  ratio to raw {us / raw:.2f}")
        if "programs" in results[0]:
            print("  a new program, µs each:")
            for name in results[0]["programs"]:
                us = statistics.median(result["programs"][name] for result in results)
                print(f"    {name:43} {us:6.1f}")


if __name__ == "__main__":
    main()
