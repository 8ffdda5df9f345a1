"""Spell checking in the page's text fields, in the languages of the user's
locale, with the dictionary's suggestions in the context menu; and no
dictionary loaded before a text field takes the keyboard."""

import os

from accessible import showing
from harness import E2ETest, wait_for


def spell_checker_loaded(pid):
    """Whether the process has loaded the spell checker's dictionary
    providers, which WebKit does when it is given languages."""
    with open(f"/proc/{pid}/maps") as f:
        return any("enchant-2/enchant_" in line for line in f)


class SpellChecking(E2ETest):
    scenario = "spelling"

    def test_a_misspelled_word_gets_suggestions_once_the_field_is_typed_in(self):
        if not os.path.exists("/usr/share/hunspell/en_US.dic"):
            self.skipTest("the English dictionary (hunspell-en-us) is not installed")
        # The locale's languages, as GLib reads them, without a locale the C
        # library would have to have.
        app = self.launch(extra_env={"LANGUAGE": "en_US", "LANG": None, "LC_ALL": None,
                                     "LC_MESSAGES": None})
        self.dashboard.report("loaded")
        window = self.display.window_of(app.pid)
        self.assertFalse(spell_checker_loaded(app.pid))

        self.display.run("xdotool", "mousemove", "--window", str(window), "200", "110",
                         "click", "1")
        wait_for(lambda: spell_checker_loaded(app.pid), what="the spell checker")
        self.display.run("xdotool", "type", "--delay", "40", "recieve ")
        while self.dashboard.report("text")["value"] != "recieve ":
            pass
        ours = lambda: self.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                        str(app.pid)).split()
        before = len(ours())
        # On the word: the dictionary's guesses come first in the menu.
        self.display.run("xdotool", "mousemove", "--window", str(window), "60", "90",
                         "click", "3")
        wait_for(lambda: len(ours()) > before, what="the context menu")
        items = wait_for(lambda: [w["name"] for w in showing(self.display, app.pid, "menu item")],
                         what="the menu's items")
        self.assertIn("receive", items)
        # Items that could do nothing here are not offered.
        for idle in ("Ignore Spelling", "Learn Spelling", "No Guesses Found"):
            self.assertNotIn(idle, items)
        self.display.screenshot(self.artifact("spelling-suggestions.png"))
        self.display.run("xdotool", "key", "Down", "Return")
        self.assertEqual(self.dashboard.report("text")["value"], "receive ")
        self.display.close_window(window)
        self.assertEqual(app.wait(), 0)
