"""Morvik in the user's language. Under a German locale its find bar, its leave
prompt and its offline page speak German, the time the page retries at is
written on the locale's clock (24 hours in German, whatever the language of
the words), and the page's language and navigator.language are the user's.
Under Hebrew the bars and the page are laid out right to left, inside the
window. Under a locale this computer lacks Morvik speaks English and says
nothing about it. The fixed texts (the window's title) stay as they are.

The locales are compiled for the test with localedef into a folder of its
own, named by LOCPATH, so the machine's own locale set-up does not matter."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from accessible import click, showing, wait_gone, wait_showing, widgets
from desktop_programs import DesktopTest
from harness import MORVIK, PORT, E2ETest, offline, wait_for
from harness.morvik import remove_data_home
from webdriver import Driver

LOCALES = ("de_DE", "he_IL", "en_US")
LOCPATH = None


def setUpModule():
    global LOCPATH
    if not shutil.which("localedef") or not os.path.exists("/usr/share/i18n/locales/de_DE"):
        raise AssertionError("localedef and the locales' sources are needed "
                             "(scripts/setup-debian check)")
    LOCPATH = tempfile.mkdtemp(prefix="morvik-locales-")
    for name in LOCALES:
        # localedef warns about things of the sources it does not use.
        subprocess.run(["localedef", "-i", name, "-f", "UTF-8", os.path.join(LOCPATH, name + ".UTF-8")],
                       check=False, capture_output=True)
        if not os.path.exists(os.path.join(LOCPATH, name + ".UTF-8", "LC_MESSAGES")):
            raise AssertionError(f"localedef did not make {name}.UTF-8")


def tearDownModule():
    if LOCPATH:
        shutil.rmtree(LOCPATH, ignore_errors=True)


def locale_env(lang, **categories):
    """The environment of a user whose locale is `lang` (and LC_<NAME> for
    each category given); nothing the test's own environment sets leaks in."""
    env = {"LANG": lang, "LOCPATH": LOCPATH, "LANGUAGE": None, "LC_ALL": None}
    for name in ("LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LC_CTYPE"):
        env[name] = categories.get(name[3:].lower())
    return env


def press(display, window, *keys):
    display.run("xdotool", "windowactivate", "--sync", str(window))
    for key in keys:
        display.run("xdotool", "key", "--clearmodifiers", key)


def window_box(display, window):
    """(x, y, width, height) of the window on the screen."""
    out = display.run("xwininfo", "-id", str(window))
    values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return tuple(int(values[key].strip()) for key in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def painted(test, name):
    """Whether the screen, saved as artifact `name`, shows Morvik's page: its
    button's colour, which no test dashboard uses, over a good part of it."""
    path = test.display.screenshot(test.artifact(name))
    histogram = test.display.run("convert", path, "-format", "%c", "histogram:info:-")
    return any("#2352C4" in line and line.split(":")[0].strip().isdigit()
               and int(line.split(":")[0]) > 2000 for line in histogram.splitlines())


def inside(widget, box):
    x, y, width, height = box
    return (widget["x"] >= x and widget["y"] >= y and widget["x"] + widget["width"] <= x + width
            and widget["y"] + widget["height"] <= y + height)


class FindBar(E2ETest):
    scenario = "find"

    def open_find_bar(self, app):
        window = self.display.window_of(app.pid)
        press(self.display, window, "ctrl+f")
        entry = wait_showing(self.display, app.pid, "text")
        self.display.run("xdotool", "type", "--delay", "40", "apple")
        return window, entry

    def test_the_find_bar_speaks_german_and_counts_in_german(self):
        app = self.launch(extra_env=locale_env("de_DE.UTF-8"))
        self.dashboard.report("loaded")
        window, _ = self.open_find_bar(app)
        wait_showing(self.display, app.pid, "label", "1 von 3")
        for name in ("Vorheriger Treffer", "Nächster Treffer", "Schließen"):
            with self.subTest(button=name):
                wait_showing(self.display, app.pid, "push button", name)
        self.display.screenshot(self.artifact("translations-find-bar-de.png"))
        click(self.display, wait_showing(self.display, app.pid, "push button", "Nächster Treffer"))
        wait_showing(self.display, app.pid, "label", "2 von 3")
        self.display.run("xdotool", "type", "--delay", "40", "zzz")
        wait_showing(self.display, app.pid, "label", "nicht gefunden")
        # The window's title is Morvik's own name in every language.
        self.assertEqual(self.display.title(window), "Morvik")
        # The dashboard is told the user's languages, the region's first.
        languages = [headers.get("Accept-Language", "") for path, headers
                     in self.dashboard.request_headers if path == "/"]
        self.assertRegex(languages[0], r"^de-DE\s*,\s*de\b", languages)
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)

    def test_right_to_left_the_find_bar_hangs_on_the_left_and_left_to_right_on_the_right(self):
        # (locale, its Next match, whether the bar is on the left)
        cases = [("he_IL.UTF-8", "התאמה הבאה", True), ("de_DE.UTF-8", "Nächster Treffer", False)]
        for lang, next_match, on_the_left in cases:
            with self.subTest(lang=lang):
                app = self.launch(extra_env=locale_env(lang))
                self.dashboard.report("loaded")
                window, entry = self.open_find_bar(app)
                button = wait_showing(self.display, app.pid, "push button", next_match)
                box = window_box(self.display, window)
                middle = box[0] + box[2] // 2
                self.assertEqual(entry["x"] + entry["width"] < middle, on_the_left, (entry, box))
                self.assertEqual(entry["x"] > middle, not on_the_left, (entry, box))
                # The row mirrors too: the buttons come after the entry in
                # the reading direction.
                self.assertEqual(button["x"] < entry["x"], on_the_left, (button, entry))
                for widget in (entry, button):
                    self.assertTrue(inside(widget, box), (widget, box))
                self.display.screenshot(self.artifact(f"translations-find-bar-{lang[:2]}.png"))
                self.display.close_window(window)
                self.assertEqual(app.wait(), 0)

    def test_a_locale_this_computer_lacks_gives_english_without_a_word(self):
        app = self.launch(extra_env=locale_env("xx_YY.UTF-8"))
        self.dashboard.report("loaded")
        window, _ = self.open_find_bar(app)
        wait_showing(self.display, app.pid, "label", "1 of 3")
        wait_showing(self.display, app.pid, "push button", "Next match")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)
        self.assertEqual(app.stderr(), "")


class DownloadBar(DesktopTest):
    scenario = "downloads"
    ATTACHMENT = (100, 30)

    def setUp(self):
        super().setUp()

        def attachment(handler, query):
            body = b"x" * 1_536_000
            handler.send_response(200)
            handler.send_header("Content-Type", "text/csv")
            handler.send_header("Content-Length", str(len(body)))
            handler.send_header("Content-Disposition", 'attachment; filename="report.csv"')
            handler.end_headers()
            handler.wfile.write(body)
        self.dashboard.routes["/attachment"] = attachment

    def test_a_saved_download_is_told_in_the_users_words_and_decimal_mark(self):
        # (locale, the row, what a screen reader hears for Open, Show in
        # folder and Dismiss, whether the buttons come before the text from
        # the left)
        cases = [("de_DE.UTF-8", "Gespeichert in Downloads (1,5 MB)", "report.csv öffnen",
                  "report.csv im Ordner anzeigen", "report.csv verwerfen", False),
                 ("he_IL.UTF-8", "נשמר ב־Downloads (1.5 MB)", "פתיחת report.csv",
                  "הצגת report.csv בתיקייה", "התעלמות מ־report.csv", True)]
        for lang, row, open_, show, dismiss, buttons_on_the_left in cases:
            with self.subTest(lang=lang):
                shutil.rmtree(os.path.join(self.home, "Downloads"), ignore_errors=True)
                app, window = self.start(extra_env=locale_env(lang))
                self.click_page(window, *self.ATTACHMENT)
                self.wait_for_label(row)
                label = wait_showing(self.display, app.pid, "label", row)
                for name in (open_, show, dismiss):
                    button = wait_showing(self.display, app.pid, "push button", name)
                    self.assertEqual(button["x"] < label["x"], buttons_on_the_left,
                                     (name, button, label))
                    self.assertTrue(inside(button, window_box(self.display, window)), button)
                self.display.screenshot(self.artifact(f"translations-download-bar-{lang[:2]}.png"))
                self.display.close_window(window)
                self.assertEqual(app.wait(), 0)


class NotificationBar(E2ETest):
    scenario = "notify"

    def test_the_notification_question_asks_in_the_users_language_and_direction(self):
        # (locale, question, Allow, Block, whether the buttons are left of it)
        site = f"http://127.0.0.1:{PORT}"
        cases = [("de_DE.UTF-8", f"{site} möchte Benachrichtigungen anzeigen", "Erlauben",
                  "Blockieren", False),
                 ("he_IL.UTF-8", f"{site} מבקש להציג התראות", "אישור", "חסימה", True)]
        for lang, question, allow, block, buttons_on_the_left in cases:
            with self.subTest(lang=lang):
                app = self.launch(extra_env=locale_env(lang))
                self.dashboard.report("loaded")
                window = self.display.window_of(app.pid)
                # The page's "turn on" button, as the user presses it.
                self.display.run("xdotool", "mousemove", "--window", str(window), "100", "95",
                                 "click", "1")
                label = wait_showing(self.display, app.pid, "label", question)
                for name in (allow, block):
                    button = wait_showing(self.display, app.pid, "push button", name)
                    self.assertEqual(button["x"] < label["x"], buttons_on_the_left,
                                     (name, button, label))
                    self.assertTrue(inside(button, window_box(self.display, window)), button)
                self.display.screenshot(self.artifact(f"translations-notification-bar-{lang[:2]}.png"))
                self.display.close_window(window)
                self.assertEqual(app.wait(), 0)


class LeavePrompt(E2ETest):
    scenario = "leave"

    def test_the_leave_prompt_asks_in_german_and_its_answers_work(self):
        app = self.launch(extra_env=locale_env("de_DE.UTF-8"))
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        self.display.run("xdotool", "windowactivate", "--sync", str(window))
        self.display.run("xdotool", "type", "--delay", "40", "Entwurf")
        while self.dashboard.report("typed")["value"] != "Entwurf":
            pass
        self.display.close_window(window)
        wait_showing(self.display, app.pid, "label", "Morvik verlassen?")
        wait_showing(self.display, app.pid, "label",
                     "Ihre Änderungen werden möglicherweise nicht gespeichert.")
        self.display.screenshot(self.artifact("translations-leave-prompt-de.png"))
        click(self.display, wait_showing(self.display, app.pid, "push button", "Bleiben"))
        wait_gone(self.display, app.pid, "label", "Morvik verlassen?")
        self.assertTrue(app.running())
        self.display.close_window(window)
        click(self.display, wait_showing(self.display, app.pid, "push button", "Verlassen"))
        self.assertEqual(app.wait(), 0)

    def test_right_to_left_the_leave_prompt_asks_in_hebrew_inside_its_window(self):
        app = self.launch(extra_env=locale_env("he_IL.UTF-8"))
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        self.display.run("xdotool", "windowactivate", "--sync", str(window))
        self.display.run("xdotool", "type", "--delay", "40", "x")
        while self.dashboard.report("typed")["value"] != "x":
            pass
        self.display.close_window(window)
        question = wait_showing(self.display, app.pid, "label", "לצאת מ־Morvik?")
        stay = wait_showing(self.display, app.pid, "push button", "להישאר")
        leave = wait_showing(self.display, app.pid, "push button", "יציאה")
        # Mirrored: Stay, first in the row, is on the right of Leave.
        self.assertGreater(stay["x"], leave["x"])
        dialog = [w for w in widgets(self.display, app.pid)
                  if w["role"] == "dialog" or w["role"] == "alert"]
        if dialog:
            box = (dialog[0]["x"], dialog[0]["y"], dialog[0]["width"], dialog[0]["height"])
            for widget in (question, stay, leave):
                self.assertTrue(inside(widget, box), (widget, box))
        self.display.screenshot(self.artifact("translations-leave-prompt-he.png"))
        click(self.display, leave)
        self.assertEqual(app.wait(), 0)


# What the page says of its language and direction, what the web process says
# the user's language is, and whether the Try again button stands at the
# right of the page's text (as right to left puts it).
PAGE = ("const main = document.querySelector('main').getBoundingClientRect();"
        "const b = document.getElementById('retry').getBoundingClientRect();"
        "return [document.documentElement.lang, document.documentElement.dir, navigator.language,"
        " main.right - b.right < b.left - main.left,"
        " b.left >= 0 && b.right <= window.innerWidth];")


class OwnPage(E2ETest):
    dashboard_at_start = False

    def test_the_unreachable_page_speaks_the_users_language_in_its_direction(self):
        # (locale, heading, lang, dir, navigator.language, button on the right)
        cases = [("he_IL.UTF-8", "ל־Morvik אין אפשרות להגיע אל 127.0.0.1", "he", "rtl", "he-IL",
                  True),
                 ("de_DE.UTF-8", "Morvik kann 127.0.0.1 nicht erreichen", "de", "ltr", "de-DE",
                  False)]
        for lang, heading, page_lang, direction, language, on_the_right in cases:
            with self.subTest(lang=lang):
                env = dict(self.display.env)
                for name, value in locale_env(lang).items():
                    if value is None:
                        env.pop(name, None)
                    else:
                        env[name] = value
                data = tempfile.mkdtemp(prefix="morvik-data-")
                self.addCleanup(remove_data_home, data)
                env["XDG_DATA_HOME"] = data
                driver = Driver(env, MORVIK)
                try:
                    driver.start()
                    wait_for(lambda: driver.text("heading") == heading, timeout=30,
                             what="Morvik's page in the user's language")
                    self.assertEqual(driver.run(PAGE),
                                     [page_lang, direction, language, on_the_right, True])
                    wait_for(lambda: painted(self, f"translations-page-{lang[:2]}.png"),
                             what="Morvik's page on the screen")
                finally:
                    driver.close()


class OfflinePage(E2ETest):
    """Morvik in a network namespace of its own, offline at first."""

    dashboard_at_start = False

    def test_the_offline_page_speaks_german_and_names_the_retry_time_on_the_locales_clock(self):
        here = os.path.dirname(os.path.abspath(__file__))
        # (locale, LC_TIME, how the time of day is written)
        cases = [("de_DE.UTF-8", None, r"\d\d:\d\d:\d\d"),
                 ("de_DE.UTF-8", "en_US.UTF-8", r"\d\d:\d\d:\d\d [AP]M")]
        for lang, time_locale, clock in cases:
            with self.subTest(lang=lang, time=time_locale):
                env = dict(self.display.env, PYTHONDONTWRITEBYTECODE="1")
                for name, value in locale_env(lang, time=time_locale).items():
                    if value is None:
                        env.pop(name, None)
                    else:
                        env[name] = value
                shot = self.artifact(f"translations-offline-{time_locale or lang}.png")
                os.makedirs(os.path.dirname(shot), exist_ok=True)
                result = subprocess.run(
                    offline([sys.executable, "offline_scenario.py", MORVIK, "Sie sind offline",
                             shot]),
                    env=env, capture_output=True, text=True, timeout=180, cwd=here)
                self.assertEqual(result.returncode, 0, result.stderr[-3000:])
                seen = json.loads(result.stdout.strip().splitlines()[-1])
                self.assertIn("Morvik kann 127.0.0.1 ohne Netzwerkverbindung nicht erreichen",
                              seen["detail"])
                self.assertRegex(seen["status"], rf"^Neuer Versuch um {clock}$")
                self.assertEqual([seen["lang"], seen["dir"], seen["language"]],
                                 ["de", "ltr", "de-DE"])
