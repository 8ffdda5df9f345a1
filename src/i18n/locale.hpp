#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::i18n {

// Morvik's start, before any other thread: the user's locale, and the
// catalogues in `folder`.
void start(const char* folder);

// Where the catalogues are: `folder`/<language>/LC_MESSAGES/morvik.mo, read
// as UTF-8 whatever the locale's character set.
void bind_catalogues(const char* folder);

// The user's locale for every category the environment names (LC_ALL,
// LC_<category>, LANG). A variable that names a locale this computer does not
// have is taken out of the environment first, so neither Morvik nor the
// programs it starts (its web processes among them) warn about it: they run
// in what the others name, or "C", which is English. Changes the process's
// environment: only while no other thread runs.
void use_user_locale();

// The language of the catalogue in use as an HTML `lang` value ("de",
// "pt-BR"), or "en" when Morvik's texts are its own English.
std::string page_language();
// The same from a catalogue header's "Language:" field; "en" without one.
std::string language_of_header(std::string_view header);

// Whether the texts in use are written right to left: the translation of
// "default:LTR" says so, as GTK's own catalogue does.
bool right_to_left();

// The user's languages in order, as language tags ("de-DE", "de"), from the
// environment's LANGUAGE, LC_ALL, LC_MESSAGES and LANG in GNU gettext's
// order: LANGUAGE counts only when the messages locale is not "C". Empty
// when the user's locale is "C" or names none.
using EnvironmentLookup = std::function<std::optional<std::string>(const char*)>;
std::vector<std::string> preferred_languages(const EnvironmentLookup& lookup);
std::vector<std::string> preferred_languages();

// The folders of LOCPATH (a colon-separated list) that a sandbox may be shown:
// absolute, and neither the root nor under /proc, /sys or /dev.
std::vector<std::string> locale_folders(std::string_view locpath);

// A wall-clock time the way the LC_TIME locale writes one ("18:08:06" in
// German, "06:08:06 PM" in American English).
std::string clock_time(std::time_t when);

}  // namespace morvik::i18n
