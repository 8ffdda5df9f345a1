/*
 * Checks how a list of locale names becomes the languages to spell-check in. Codesets and
 * modifiers are cut off, C, POSIX and repeats are dropped, and the order of preference is kept.
 */
#include "window_features/spelling.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::window_features {
namespace {

struct LanguageCase {
    std::string name;
    // The views point at string literals, which live as long as the program, so copying a case is
    // harmless.
    std::vector<std::string_view> locale_names;
    std::vector<std::string> languages;
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.name;
}

class SpellingLanguages : public testing::TestWithParam<LanguageCase> {};

TEST_P(SpellingLanguages, KeepTheLocalesLanguagesOncePerLanguage) {
    EXPECT_EQ(spelling_languages(GetParam().locale_names), GetParam().languages);
}

// A bare language goes only if the same language appears with a country: "de" gives way to
// "de_CH", but "es" stays beside "pt_BR". Two countries of one language, "en_GB" and "en_US", both
// stay. A malformed name is dropped whole: "en_GB;rm -rf" does not yield "en_GB".
INSTANTIATE_TEST_SUITE_P(
    Locales, SpellingLanguages,
    testing::Values(
        LanguageCase{
            "glib_list_of_one_locale", {"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C"}, {"en_US"}},
        LanguageCase{"language_priority_list",
                     {"de_CH.UTF-8", "de_CH", "de.UTF-8", "de", "fr_FR", "fr", "C"},
                     {"de_CH", "fr_FR"}},
        LanguageCase{"bare_language_alone_stays", {"pt", "C"}, {"pt"}},
        LanguageCase{"bare_language_beside_another_country", {"es", "pt_BR"}, {"es", "pt_BR"}},
        LanguageCase{"modifiers_and_codesets_go",
                     {"sr_RS.UTF-8@latin", "sr_RS@latin", "sr_RS.UTF-8", "sr_RS", "sr@latin", "sr"},
                     {"sr_RS"}},
        LanguageCase{"c_and_posix_only", {"C", "POSIX"}, {}}, LanguageCase{"nothing", {}, {}},
        LanguageCase{"repeats_once", {"en_GB", "en_GB", "en_US"}, {"en_GB", "en_US"}},
        LanguageCase{"no_text_of_another_form", {"en_GB;rm -rf", "", "../en", "nl_NL"}, {"nl_NL"}}),
    [](const testing::TestParamInfo<LanguageCase>& param) { return param.param.name; });

}  // namespace
}  // namespace morvik::window_features
