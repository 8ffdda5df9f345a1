"""Runs one suite and tells CTest how it went by the exit status: 0 when every
test ran and passed, 1 when one failed, and SKIPPED when none failed but some
could not run here (a program or module the machine lacks). CTest reports
that status as a skip (the suites' SKIP_RETURN_CODE), never as a pass.

    python3 -m harness SUITE
"""

import sys
import unittest

SKIPPED = 77


def main(argv):
    if len(argv) != 2:
        print("usage: python3 -m harness SUITE", file=sys.stderr)
        return 2
    tests = unittest.defaultTestLoader.loadTestsFromName(argv[1])
    result = unittest.TextTestRunner(verbosity=2).run(tests)
    if not result.wasSuccessful():
        return 1
    if result.skipped:
        print(f"{argv[1]}: skipped, {len(result.skipped)} of {result.testsRun} tests could not run:")
        for test, reason in result.skipped:
            print(f"  {test.id()}: {reason}")
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
