"""Runs a benchmark page of tests/e2e/pages in Morvik's e2e build under Xvfb,
one new Morvik process per round, and collects what the page reports."""

import os

import harness


def page_reports(build, scenarios, kind, rounds, timeout=120):
    """{scenario: [the report of each round]}."""
    # Round trips cross three processes; left free, the scheduler moves them
    # between cores and the rates wander by a third from run to run. Two cores
    # for the whole tree keep every kind of round trip on the same footing.
    cpus = sorted(os.sched_getaffinity(0))
    if len(cpus) > 2:
        os.sched_setaffinity(0, cpus[-2:])
    binary = os.path.join(build, "tests", "e2e", "morvik_e2e")
    display = harness.Display(window_manager=False)
    reports = {}
    try:
        for scenario in scenarios:
            dashboard = harness.Dashboard(scenario)
            try:
                reports[scenario] = []
                for _ in range(rounds):
                    app = harness.Morvik(display.env, binary=binary)
                    try:
                        reports[scenario].append(dashboard.report(kind, timeout=timeout))
                    finally:
                        app.discard()
            finally:
                dashboard.close()
    finally:
        display.close()
    return reports
