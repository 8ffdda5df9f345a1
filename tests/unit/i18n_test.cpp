/*
 * Checks how translated patterns are filled, what the text is without a catalogue, and how the
 * page's language, the preferred languages and the locale folders are read from a header, the
 * environment and a path list. The parsing functions get their input as arguments, such as a
 * lookup in place of the real environment, so their rows do not depend on the machine. The
 * Translate and ClockTime tests do depend on the process: on no catalogue being loaded and on the
 * "C" locale.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "i18n/locale.hpp"
#include "i18n/translate.hpp"

namespace {

using namespace morvik::i18n;

struct FormatCase {
    std::string pattern;
    std::vector<std::string> values;
    std::string expected;
};

// A translation is untrusted text as far as the program goes: whatever its
// placeholders, it reads only the values given.
TEST(Format, FillsPlaceholdersInOrderOrByPositionAndNeverPastTheValues) {
    // A position past the values gives nothing, but what is no valid placeholder stays as written:
    // with the one value "x", "%9$s|%0$s|%$s" becomes "|%0$s|%$s". "%s %s %s" with "one" keeps the
    // two blanks between its placeholders.
    const std::vector<FormatCase> cases{
        {"Saved in %s (%s)", {"Downloads", "1.5 kB"}, "Saved in Downloads (1.5 kB)"},
        {"%u of %u", {"2", "5"}, "2 of 5"},
        {"%2$s \\u2013 %1$s", {"a", "b"}, "b \\u2013 a"},
        {"%d%%", {"50"}, "50%"},
        {"%s %s %s", {"one"}, "one  "},
        {"%9$s|%0$s|%$s", {"x"}, "|%0$s|%$s"},
        {"%x %n %", {"x"}, "%x %n %"},
        {"%1234$s", {"x"}, "%1234$s"},
        {"plain", {}, "plain"},
        {"", {"x"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> views(c.values.begin(), c.values.end());
        std::string out;
        // The length of a braced list is fixed in the source, so each count has its own call. The
        // default passes two values; a row with three would lose its third.
        switch (views.size()) {
            case 0:
                out = format(c.pattern, {});
                break;
            case 1:
                out = format(c.pattern, {views[0]});
                break;
            default:
                out = format(c.pattern, {views[0], views[1]});
        }
        EXPECT_EQ(out, c.expected) << c.pattern;
    }
}

TEST(Translate, WithoutACatalogueTheTextIsItsOwnEnglish) {
    EXPECT_STREQ(_("Find in page"), "Find in page");
    // The number only picks the form; the placeholder stays in the text for format to fill.
    EXPECT_STREQ(P_("%u byte", "%u bytes", 1), "%u byte");
    EXPECT_STREQ(P_("%u byte", "%u bytes", 2), "%u bytes");
    EXPECT_STREQ(_(""), "");
    EXPECT_FALSE(right_to_left());
    EXPECT_EQ(page_language(), "en");
}

TEST(PageLanguage, ComesFromTheCataloguesHeader) {
    // The field's name has to match up to the colon, so "Language-Team" is passed over and "fr" is
    // found behind it. Encoding and modifier are cut off, and whatever is not a plain tag gives
    // "en".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Project-Id-Version: morvik\nLanguage: de\nMIME-Version: 1.0\n", "de"},
        {"Language: pt_BR\n", "pt-BR"},
        {"Language: zh_CN.UTF-8\n", "zh-CN"},
        {"Language: sr@latin\n", "sr"},
        {"Language-Team: French\nLanguage:  fr\n", "fr"},
        {"Language: \n", "en"},
        {"Language: <script>\n", "en"},
        {"Language: \"x\n", "en"},
        {"no field\n", "en"},
        {"", "en"},
    };
    for (const auto& [header, tag] : cases) EXPECT_EQ(language_of_header(header), tag) << header;
}

struct LanguagesCase {
    std::map<std::string, std::string> environment;
    std::vector<std::string> expected;
};

TEST(PreferredLanguages, FollowGettextsOrderOfTheEnvironment) {
    using V = std::vector<std::string>;
    // A locale with a region gives its full tag and then the bare language; repeats and empty
    // entries drop out. So "de_DE:de::de_AT" gives de-DE, de and de-AT.
    const std::vector<LanguagesCase> cases{
        {{{"LANG", "de_DE.UTF-8"}}, V{"de-DE", "de"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, V{"fr-FR", "fr"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "he_IL.UTF-8"}},
         V{"he-IL", "he"}},
        // LANGUAGE goes first, as a list, once the messages locale is not C.
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR:fr:de"}}, V{"pt-BR", "pt", "fr", "de"}},
        {{{"LANG", "C"}, {"LANGUAGE", "fr"}}, V{}},
        {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, V{}},
        {{{"LANG", "C.UTF-8"}}, V{}},
        {{}, V{}},
        // An empty value counts as unset, as in gettext.
        {{{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", ""}}, V{"ja-JP", "ja"}},
        {{{"LANG", "sr_RS.UTF-8@latin"}}, V{"sr-RS", "sr"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de_DE:de::de_AT"}}, V{"de-DE", "de", "de-AT"}},
        // Nothing that is not a language tag reaches the web context.
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "x y:\"q\":-a:fr"}}, V{"fr"}},
    };
    for (const auto& c : cases) {
        const auto found = preferred_languages([&](const char* name) -> std::optional<std::string> {
            auto it = c.environment.find(name);
            // An unset variable is nullopt and not "", so the rows with empty values test the rule
            // of the function and not one of this lookup.
            if (it == c.environment.end()) return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(found, c.expected) << ::testing::PrintToString(c.environment);
    }
}

TEST(LocaleFolders, AreTheAbsoluteFoldersOfLocpathOutsideTheKernelsOwn) {
    using V = std::vector<std::string>;
    // "/tmp/a/" loses its slash and then equals the later "/tmp/a", so it is listed once.
    // "/process" stays because whole path parts are compared, not the leading letters "/proc".
    const std::vector<std::pair<std::string, V>> cases{
        {"/tmp/locales", V{"/tmp/locales"}},
        {"/tmp/a/:/opt/b:/tmp/a", V{"/tmp/a", "/opt/b"}},
        {"relative:./x:/", V{}},
        {"/proc/self/root:/sys:/dev/shm:/process", V{"/process"}},
        {"//etc:/../x", V{}},
        {"::", V{}},
        {"", V{}},
    };
    for (const auto& [locpath, folders] : cases)
        EXPECT_EQ(locale_folders(locpath), folders) << locpath;
}

// The tests run in the "C" locale, which writes 24 hours.
TEST(ClockTime, IsWrittenTheWayTheTimeLocaleWritesIt) {
    std::tm local{};
    local.tm_sec = 6;
    local.tm_min = 8;
    // An hour past noon tells a 24-hour clock from a 12-hour one; the single-digit minute and
    // second show the leading zeros.
    local.tm_hour = 18;
    local.tm_mday = 31;
    local.tm_mon = 11;
    local.tm_year = 126;
    // A negative value lets mktime find out for itself whether summer time applies.
    local.tm_isdst = -1;
    EXPECT_EQ(clock_time(std::mktime(&local)), "18:08:06");
}

}  // namespace
