"""The names a page sees are spelled once, in common/page_names.hpp: no other
source or page script of the program writes one as a string of its own or as
a bare __CORVA_..__ name. Texts that name one among other words (an error
message) and comments may; tests and test pages spell them on purpose."""

import pathlib
import re
import sys

SOURCE = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
HEADER = SOURCE / "common" / "page_names.hpp"
DEFINITION = re.compile(r'inline constexpr char \w+\[\] = "([^"]+)";')
# A bare name; the page scripts' placeholders are not names.
BARE_NAME = re.compile(r"__CORVA_(?!TEMPLATE_)[A-Z_]+__")
# Words that other things are called too (the internals' ipc function, the
# URL standard's localhost of file URLs): not looked for.
COMMON_WORDS = {"ipc", "localhost"}


def main():
    names = [name for name in DEFINITION.findall(HEADER.read_text()) if name not in COMMON_WORDS]
    if not names:
        print(f"no names found in {HEADER}: wrong folder?")
        return 1
    literal = re.compile(r"([\"'])(" + "|".join(re.escape(name) for name in names) + r")\1")
    bad = []
    for path in sorted(SOURCE.rglob("*")):
        if path == HEADER or path.suffix not in (".cpp", ".hpp", ".js"):
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            code = line.strip()
            if code.startswith("//") or code.startswith("*"):
                continue
            found = literal.search(code) or BARE_NAME.search(code)
            if found:
                bad.append(f"{path}:{number}: {found.group(0)} is spelled here; take it from "
                           f"{HEADER.relative_to(SOURCE)}")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
