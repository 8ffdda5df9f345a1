"""Morvik's texts and their translations agree with the sources:

- po/morvik.pot holds exactly the texts that po/update finds in the sources
  today (a text added or changed without making the template again fails);
- every source that marks a text is listed in po/POTFILES.in, and every file
  listed there exists;
- no GTK call in the shell is handed a bare English text to show;
- every language of po/LINGUAS has a .po file that msgfmt --check accepts,
  with every text of the template translated, none fuzzy, none left over.

Usage: translations.py SOURCE_DIR"""

import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
PO = ROOT / "po"
MARKED = re.compile(r'\b(?:_|N_|P_)\(\s*"')
# GTK calls that put a text on the screen or give one to a screen reader; their
# text argument must come through the catalogue.
SHOWN = re.compile(
    r'\b(gtk_(?:button_new_with_label|button_new_with_mnemonic|label_new|label_set_text|'
    r'label_set_markup|widget_set_tooltip_text|entry_set_placeholder_text|'
    r'button_set_label|info_bar_add_button|info_bar_new_with_buttons|window_set_title|'
    r'message_dialog_new|dialog_add_button|menu_item_new_with_label|'
    r'print_operation_set_export_filename)|atk_object_set_name|atk_object_set_description|'
    r'webkit_context_menu_item_new_from_stock_action_with_label)\s*\(([^;]*)')


def entries(path):
    """The (context, text, plural) of each entry of a .po or .pot file, with
    its translations and flags: {key: (translations, flags)}."""
    found = {}
    key = {"msgctxt": None, "msgid": None, "msgid_plural": None}
    strings, flags, field, obsolete = [], set(), None, False

    def finish():
        if key["msgid"] is not None and not obsolete:
            found[(key["msgctxt"], key["msgid"], key["msgid_plural"])] = (list(strings), set(flags))

    def unquote(text):
        return bytes(text.strip()[1:-1], "utf-8").decode("unicode_escape").encode(
            "latin-1").decode("utf-8")

    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines() + [""]:
        if not line.strip():
            finish()
            key = {"msgctxt": None, "msgid": None, "msgid_plural": None}
            strings, flags, field, obsolete = [], set(), None, False
            continue
        if line.startswith("#~"):
            obsolete = True
            continue
        if line.startswith("#,"):
            flags |= {f.strip() for f in line[2:].split(",")}
            continue
        if line.startswith("#"):
            continue
        match = re.match(r'(msgctxt|msgid_plural|msgid|msgstr(?:\[\d+\])?)\s+(".*")$', line)
        if match:
            field = match.group(1)
            value = unquote(match.group(2))
            if field.startswith("msgstr"):
                strings.append(value)
            else:
                key[field] = value
        elif line.startswith('"') and field:
            value = unquote(line)
            if field.startswith("msgstr"):
                strings[-1] += value
            else:
                key[field] += value
    return found


def texts(path):
    return {key for key in entries(path) if key[1] != ""}


def main():
    failures = []
    listed = [line.strip() for line in (PO / "POTFILES.in").read_text().splitlines()
              if line.strip() and not line.startswith("#")]
    for name in listed:
        if not (ROOT / name).is_file():
            failures.append(f"po/POTFILES.in names {name}, which does not exist")
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".cpp", ".hpp") or path.name == "translate.hpp":
            continue
        relative = str(path.relative_to(ROOT))
        source = path.read_text()
        if MARKED.search(source) and relative not in listed:
            failures.append(f"{relative} marks texts but po/POTFILES.in does not list it")
        if relative.startswith("src/shell/"):
            for number, line in enumerate(source.splitlines(), 1):
                call = SHOWN.search(line)
                if call and re.search(r'(?<![_\w])"[^"]*[A-Za-z][^"]*"', call.group(2)) and \
                        not MARKED.search(call.group(2)):
                    failures.append(f"{relative}:{number}: {call.group(1)} shows a text that "
                                    f"is not translated; write it as _(\"...\")")

    with tempfile.TemporaryDirectory() as folder:
        made = pathlib.Path(folder) / "morvik.pot"
        subprocess.run([sys.executable, str(PO / "update"), "--pot", str(made)], check=True)
        current, kept = texts(made), texts(PO / "morvik.pot")
        for key in sorted(current - kept, key=str):
            failures.append(f"po/morvik.pot lacks {key[1]!r}: run po/update")
        for key in sorted(kept - current, key=str):
            failures.append(f"po/morvik.pot still has {key[1]!r}, which no source has: run "
                            f"po/update")

        languages = [line.strip() for line in (PO / "LINGUAS").read_text().splitlines()
                     if line.strip() and not line.startswith("#")]
        if not languages:
            failures.append("po/LINGUAS names no language")
        for language in languages:
            po = PO / f"{language}.po"
            if not po.is_file():
                failures.append(f"po/LINGUAS names {language}, which has no {po.name}")
                continue
            check = subprocess.run(["msgfmt", "--check", "--statistics", "-o", os.devnull,
                                    str(po)], capture_output=True, text=True,
                                   env={**os.environ, "LC_ALL": "C"})
            if check.returncode != 0:
                failures.append(f"msgfmt --check fails on {po.name}:\n{check.stderr}")
            found = entries(po)
            header = found.get((None, "", None), ([""], set()))[0][0]
            if f"Language: {language}\\n" not in header.replace("\n", "\\n"):
                failures.append(f"{po.name}: its header does not say Language: {language}")
            for key in sorted(kept, key=str):
                if key not in found:
                    failures.append(f"{po.name} lacks {key[1]!r}: run po/update")
                    continue
                strings, flags = found[key]
                if "fuzzy" in flags:
                    failures.append(f"{po.name}: {key[1]!r} is marked fuzzy")
                if not strings or any(not s for s in strings):
                    failures.append(f"{po.name}: {key[1]!r} is not translated")
                if key[1] == "default:LTR" and strings[:1] not in (["default:LTR"],
                                                                   ["default:RTL"]):
                    failures.append(f"{po.name}: default:LTR is {strings[:1]}, neither "
                                    f"default:LTR nor default:RTL")
            for key in sorted(set(found) - kept - {(None, "", None)}, key=str):
                failures.append(f"{po.name} has {key[1]!r}, which the template lacks: run "
                                f"po/update")

    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
