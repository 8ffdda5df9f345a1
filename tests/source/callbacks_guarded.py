"""Every signal handler and URI-scheme handler that the window shell hands to
GTK or WebKit goes through the fatal-error guard (`guarded<...>`), so that no
C++ exception unwinds into C. The only exception: a lambda with an empty body,
which cannot throw."""

import pathlib
import re
import sys

SHELL = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src/shell")
EMPTY_LAMBDA = re.compile(r"^\+\[\]\([^)]*\)\s*\{\s*\}$")


def balanced_argument(text, start):
    """The text from `start` up to the parenthesis that closes at depth 0."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            if depth == 0:
                return text[start:i]
            depth -= 1
    raise ValueError("unbalanced parentheses")


def main():
    bad, seen = [], 0
    for path in sorted(SHELL.rglob("*.cpp")):
        text = path.read_text()
        for match in re.finditer(r"G_CALLBACK\(", text):
            seen += 1
            handler = " ".join(balanced_argument(text, match.end()).split())
            if not (handler.startswith("guarded<") or EMPTY_LAMBDA.match(handler)):
                line = text.count("\n", 0, match.start()) + 1
                bad.append(f"{path}:{line}: G_CALLBACK({handler}) is not guarded")
        for match in re.finditer(r"webkit_web_context_register_uri_scheme\(", text):
            seen += 1
            args = balanced_argument(text, match.end())
            if "guarded<" not in args:
                line = text.count("\n", 0, match.start()) + 1
                bad.append(f"{path}:{line}: a URI-scheme handler is not guarded")
    if seen == 0:
        bad.append(f"no callbacks found under {SHELL}: wrong folder?")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
