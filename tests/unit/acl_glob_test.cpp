/*
 * Runs a table of pattern, text and expected answer through glob_match, one test per row. Rows
 * marked false matter as much as the true ones: they pin where a match must stop, such as at case,
 * at surrounding blanks or at an embedded NUL.
 */
#include "acl/glob.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace morvik::acl {
namespace {

struct GlobCase {
    std::string_view pattern;
    std::string_view text;
    bool matches;
};

class Glob : public testing::TestWithParam<GlobCase> {};

TEST_P(Glob, MatchesTheWholeLabel) {
    const auto& c = GetParam();
    EXPECT_EQ(glob_match(c.pattern, c.text), c.matches)
        << "pattern '" << c.pattern << "' text '" << c.text << "'";
}

using namespace std::string_view_literals;

// The sv suffix keeps the embedded NULs. Built from a plain literal, "main\0x" would end at the
// NUL and become "main", which does match, so the row would no longer test anything about NULs.
INSTANTIATE_TEST_SUITE_P(
    Labels, Glob,
    testing::Values(
        GlobCase{"main", "main", true}, GlobCase{"main", "Main", false},
        GlobCase{"main", "main ", false}, GlobCase{"main", " main", false},
        GlobCase{"main", "mai", false}, GlobCase{"main", "mainx", false},
        GlobCase{"main", "", false}, GlobCase{"", "", true}, GlobCase{"*", "", true},
        GlobCase{"*", "anything/with.dots", true}, GlobCase{"*", ".hidden", true},
        GlobCase{"main-*", "main-2", true}, GlobCase{"main-*", "main", false},
        GlobCase{"*-view", "a/b-view", true}, GlobCase{"?", "a", true}, GlobCase{"?", "", false},
        GlobCase{"?", "ab", false}, GlobCase{"m?in", "main", true}, GlobCase{"[ab]", "a", true},
        GlobCase{"[ab]", "b", true}, GlobCase{"[ab]", "c", false}, GlobCase{"[ab]", "A", false},
        GlobCase{"[!ab]", "c", true}, GlobCase{"[a-c]x", "bx", true}, GlobCase{"\\*", "*", true},
        GlobCase{"\\*", "a", false}, GlobCase{"[", "[", true},
        GlobCase{"main"sv, "main\0x"sv, false}, GlobCase{"*"sv, "a\0"sv, false},
        GlobCase{"main\0*"sv, "main"sv, false}, GlobCase{"main\0*"sv, "mainx"sv, false}));

}  // namespace
}  // namespace morvik::acl
