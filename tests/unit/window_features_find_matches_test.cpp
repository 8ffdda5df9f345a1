/*
 * Checks the short text that reports where a search stands, such as "1 of 5". searching() starts a
 * search, counted() or not_found() settles it, next() and previous() move the shown match, and
 * status() gives the text, which stays empty until there is a result.
 */
#include "window_features/find_matches.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvik::window_features {
namespace {

TEST(FindMatches, SaysNothingUntilWebKitHasCounted) {
    FindMatches matches;
    EXPECT_EQ(matches.status(), "");
    matches.searching();
    EXPECT_EQ(matches.status(), "");
    matches.counted(5);
    EXPECT_EQ(matches.status(), "1 of 5");
}

// With three matches the position starts at 1, so next gives 2, 3 and then 1 again; previous goes
// from 1 back to 3, then to 2.
TEST(FindMatches, NextAndPreviousWrapAroundAsTheSearchDoes) {
    FindMatches matches;
    matches.searching();
    matches.counted(3);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        matches.next();
        seen.push_back(matches.status());
    }
    for (int i = 0; i < 2; ++i) {
        matches.previous();
        seen.push_back(matches.status());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"2 of 3", "3 of 3", "1 of 3", "3 of 3", "2 of 3"}));
}

TEST(FindMatches, NothingFoundSaysSoAndAllowsNoMove) {
    // A count of zero and an explicit not_found must lead to the same state.
    for (const bool by_count : {true, false}) {
        FindMatches matches;
        matches.searching();
        if (by_count)
            matches.counted(0);
        else
            matches.not_found();
        EXPECT_EQ(matches.status(), "not found");
        EXPECT_TRUE(matches.failed());
        // With no matches there is no position to wrap to, so neither move may change the text.
        matches.next();
        matches.previous();
        EXPECT_EQ(matches.status(), "not found");
        EXPECT_EQ(matches.count(), 0u);
    }
}

TEST(FindMatches, ANewTextStartsOverAndAClearedBarSaysNothing) {
    FindMatches matches;
    matches.searching();
    matches.counted(4);
    matches.next();
    matches.next();
    EXPECT_EQ(matches.status(), "3 of 4");
    // A recount of the same text keeps the shown match while it exists.
    matches.counted(4);
    EXPECT_EQ(matches.status(), "3 of 4");
    // The shown match was 3, which no longer exists among two, so the position returns to 1.
    matches.counted(2);
    EXPECT_EQ(matches.status(), "1 of 2");
    matches.searching();
    EXPECT_EQ(matches.status(), "");
    matches.counted(7);
    EXPECT_EQ(matches.status(), "1 of 7");
    matches.clear();
    EXPECT_EQ(matches.status(), "");
    // A cleared search is not a failed one, though neither has matches.
    EXPECT_FALSE(matches.failed());
}

}  // namespace
}  // namespace morvik::window_features
