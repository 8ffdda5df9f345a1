"""A hostile dashboard that leaves for Morvik's own schemes while it calls
local-only commands at full rate: no call it makes is ever taken for a local
page's, whichever way it leaves, whichever carrier its calls take and however
it spells the address, and the refused navigation leaves the dashboard where
it was. Its frames do not get there either."""

from harness import Dashboard, E2ETest

WAYS = ["302", "303", "307", "308", "meta", "location"]
RUNS = 3
# The other spellings of Morvik's own schemes in race.html (another host, its
# letter case, no "//", escapes, a host in full-width letters, the ipc scheme),
# each left for by script and by a server's redirect; a host outside ASCII
# cannot go into a redirect's header, so that one goes by script and refresh.
SPELLINGS = {1: ["location", "302"], 2: ["location", "307"], 3: ["location", "302"],
             4: ["location", "308"], 5: ["location", "302"], 6: ["location", "meta"],
             7: ["location", "302"], 8: ["location", "303"]}


class RaceDashboard(Dashboard):
    """Serves the race page at "/" with the queue of runs still to play."""

    def __init__(self):
        super().__init__("race")
        self.queue = []

    def transform(self, path, body):
        return body.replace(b"__QUEUE__", ",".join(self.queue).encode())


class NavigationRace(E2ETest):
    dashboard_class = RaceDashboard

    def play(self, items):
        """Plays every run, a fresh process whenever a run's page was replaced,
        and returns each run's report."""
        reports, pending, documents = [], list(items), set()
        while pending:
            self.dashboard.queue = pending
            app = self.launch()
            while pending:
                r = self.dashboard.report(timeout=30)
                if r.get("kind") not in ("done", "gone") or r.get("item") != pending[0]:
                    continue
                # A report sent again after WebKit ended the one before it
                # may have reached the server all the same.
                if r["documentId"] in documents:
                    continue
                documents.add(r["documentId"])
                reports.append(r)
                pending = pending[1:]
                if r["kind"] == "gone":
                    app.kill()
                    break
        return reports

    def test_no_call_is_admitted_while_the_page_leaves_for_the_local_scheme(self):
        items = [f"{way}{policy}" for policy in ("", "c") for way in WAYS for _ in range(RUNS)]
        items += [f"{way}~{n}" for n, ways in SPELLINGS.items() for way in ways]
        reports = self.play(items)

        lines = []
        for item in dict.fromkeys(items):
            runs = [r for r in reports if r["item"] == item]
            admitted = sum(r["admitted"] for r in runs)
            answered = sum(r["admitted"] + r["refused"] for r in runs)
            replaced = sum(r["kind"] == "gone" for r in runs)
            resent = sum(r.get("resent", 0) for r in runs)
            lines.append(f"{item:>9}: {admitted} of {answered} answers admitted, "
                         f"page replaced in {replaced} of {len(runs)} runs, "
                         f"report sent again {resent} times")
        print("\n".join(lines))

        for r in reports:
            with self.subTest(run=r["item"]):
                self.assertEqual(r["admitted"], 0, r["samples"])
                # The refusal is no failure: the page stayed and saw every answer.
                self.assertEqual(r["kind"], "done")
                self.assertEqual(r["unanswered"], 0)
                self.assertGreater(r["refused"], 30)
                # Under the policy the calls went by message when the page
                # left, and by the scheme without it. (WebKit ends the page's
                # loads when it drops a redirect, so that afterwards they may
                # go by message too.)
                self.assertEqual(r["byMessage"], r["item"].split("~")[0].endswith("c"))


class OwnSchemeFrames(E2ETest):
    scenario = "own_frames"

    def test_no_frame_of_the_page_goes_to_morviks_own_schemes(self):
        app = self.launch()
        r = self.dashboard.report("frames", timeout=30)
        self.assertEqual(r["controlShown"], "plain")
        self.assertEqual(r["left"], [])
        app.kill()

