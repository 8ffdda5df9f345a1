"""The page bridge in the real web view, seen from the test dashboard: a
remote page whose every built-in command is refused. The dashboard is served
over https, as the real one is, so the secure schemes, mixed-content rules and
CORS answers are the ones an https page meets."""

import os
import re
import time

from harness import SANITIZED, E2ETest, pss_kib, process_tree, sanitizer_reserve_kib, wait_for

ACL = "Command {} not allowed by ACL"


class Bridge(E2ETest):
    scenario = "bridge"
    tls = True

    def check_refusals(self, results):
        self.assertEqual(results["title"], {"error": ACL.format("plugin:window|title")})
        self.assertEqual(results["listen"], {"error": ACL.format("plugin:event|listen")})
        self.assertEqual(results["setTitle"], {"error": ACL.format("plugin:window|set_title")})
        self.assertEqual(results["appCommand"], {"error": "Command x not found"})
        self.assertEqual(results["emptyKey"], {"error": "Command  not found"})
        self.assertEqual(results["fetchNoHeader"], {"error": "missing channel id header"})
        self.assertEqual(results["fetchUnknown"], {"error": "data not found"})
        self.assertEqual(results["dragRejections"], [ACL.format("plugin:window|start_dragging")])

    def test_scheme_carrier_refuses_every_command_of_the_remote_dashboard(self):
        app = self.launch()
        results = self.dashboard.report("bridge")
        self.assertTrue(results["isCorva"])
        self.assertEqual((results["windowLabel"], results["webviewLabel"]), ("main", "main"))
        self.assertTrue(results["invokeReadOnly"])
        self.assertFalse(results["iframeHasInternals"])
        self.assertFalse(results["iframeHasIpc"])
        self.check_refusals(results)
        # Everything went over the scheme: no fallback to messages.
        self.assertEqual(results["warnings"], [])
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)
        self.assertEqual(app.stderr(), "")


class MessageCarrier(E2ETest):
    scenario = "bridge_csp"
    tls = True

    def test_when_the_page_blocks_ipc_fetches_calls_go_by_message(self):
        app = self.launch()
        results = self.dashboard.report("bridge")
        Bridge.check_refusals(self, results)
        self.assertEqual(
            results["warnings"],
            ["IPC custom protocol failed, Corva will now use the postMessage interface instead"])
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)


class Hostile(E2ETest):
    scenario = "hostile"
    tls = True

    def test_raw_requests_get_the_system_answers_and_wrong_keys_are_dropped(self):
        app = self.launch()
        r = self.dashboard.report("raw")
        self.assertEqual((r["get"]["status"], r["get"]["text"]),
                         (405, "only POST and OPTIONS are allowed"))
        self.assertEqual((r["noKey"]["status"], r["noKey"]["text"]),
                         (500, "missing Corva-Invoke-Key header"))
        self.assertEqual((r["blobNoKey"]["status"], r["blobNoKey"]["text"]),
                         (500, "missing Corva-Invoke-Key header"))
        self.assertEqual((r["badPath"]["status"], r["badPath"]["text"]),
                         (500, "missing Corva-Invoke-Key header"))
        self.assertEqual((r["badHeader"]["status"], r["badHeader"]["text"]),
                         (500, "Corva invoke key header value must be a string"))
        # A wrong key gets no answer at all: the request is finished with an error.
        self.assertIn("failed", r["wrongKey"])
        self.assertIn("failed", r["blobWrongKey"])
        # The asset answer carries the dashboard's origin, or the fetch would fail.
        self.assertEqual((r["asset"].get("status"), r["asset"].get("text")),
                         (500, "asset not found: a b"))
        # One line per wrong key: two fetches and one message. None shows a key.
        lines = wait_for(lambda: [l for l in app.stderr().splitlines() if l] if
                         len(app.stderr().splitlines()) >= 3 else None, what="three stderr lines")
        self.assertEqual(len(lines), 3, lines)
        for line in lines:
            self.assertNotIn("wrong-key", line)
        self.assertTrue(app.running())
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)


class KeyThief(E2ETest):
    scenario = "key_thief"
    tls = True

    def test_page_code_cannot_learn_the_invoke_key_to_send_a_blob_body(self):
        # With the key, a Blob body would make WebKit's body reader crash the
        # process; the page hooks everything it can and must find no key.
        app = self.launch()
        r = self.dashboard.report("thief", timeout=60)
        self.assertEqual(r["refused"], ACL.format("plugin:window|title"))
        self.assertFalse(r["gotKey"], r)
        self.assertFalse(r["sawMessage"], r)
        self.assertTrue(app.running())
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)


class KeyThiefByMessage(KeyThief):
    # Under a policy that keeps the page off the ipc scheme, the call goes by
    # message, whose text carries the key: no hook of the page sees that text.
    scenario = "key_thief_csp"


class Flood(E2ETest):
    # Over http: under heavy load WebKit's network process at times stopped
    # sending this page's reports to the https test server, and the burst
    # itself never leaves the bridge.
    scenario = "flood"

    def test_bursts_big_bodies_and_deep_json_end_in_the_system_answers(self):
        app = self.launch()
        self.dashboard.report("loaded")
        before = pss_kib(process_tree(app.pid))
        # The sanitized build takes the 64 MiB body several times slower.
        r = self.dashboard.report("flood", timeout=300 if SANITIZED else 120)
        self.assertEqual(r["refused"], 10000)
        self.assertEqual(r["big"], ACL.format("plugin:window|title"))
        wait_for(lambda: app.stderr().count("\n") >= 1, what="the wrong-key line")
        self.assertTrue(app.running())
        # Nothing of the burst is kept: memory comes back near where it was
        # (the engines keep some of what they grew, hence the allowance, and
        # a sanitized build also keeps the freed blocks of its quarantine).
        allowance = 160 * 1024 + sanitizer_reserve_kib()
        after = wait_for(lambda: (lambda kib: kib if kib < before + allowance else None)(
            pss_kib(process_tree(app.pid))), timeout=30, step=1, what="memory to settle")
        print(f"PSS before {before // 1024} MiB, after {after // 1024} MiB")
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)


class WrongKeyFlood(E2ETest):
    # Over http, as the flood above.
    scenario = "wrong_key_flood"
    LINE = ("invoke key mismatch: the call to `plugin:window|title` presented a wrong invoke key "
            "and was dropped")
    LEFT_OUT = re.compile(r"^invoke key mismatch: the lines of (\d+) more calls that presented "
                          r"a wrong invoke key were left out$")

    def test_wrong_key_lines_are_bounded_and_the_rest_counted(self):
        app = self.launch()
        r = self.dashboard.report("wrong_keys", timeout=60)
        self.assertEqual(r["dropped"], 500)

        def tally():
            shown, left_out, counts = 0, 0, 0
            for line in app.stderr().splitlines():
                match = self.LEFT_OUT.match(line)
                if match:
                    left_out += int(match.group(1))
                    counts += 1
                elif line:
                    self.assertEqual(line, self.LINE)
                    shown += 1
            return (shown, left_out, counts) if shown + left_out == r["sent"] else None

        # Every call is accounted for, the last ones once their second is over.
        shown, left_out, counts = wait_for(tally, timeout=30, what="every wrong-key call counted")
        print(f"{r['sent']} wrong-key calls in {r['seconds']:.1f} s: {shown} lines, "
              f"{counts} counts of {left_out} left out")
        # At most ten lines a second: each second past the first that wrote
        # lines has its count.
        self.assertLessEqual(shown, 10 * (counts + 1))
        self.assertGreater(left_out, 0)
        self.assertLess(len(app.stderr()), 64 * 1024)
        self.assertTrue(app.running())
        self.display.close_window(self.display.window_of(app.pid))
        self.assertEqual(app.wait(), 0)
