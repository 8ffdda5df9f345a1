/*
 * Checks a list of notices that shows a limited number of rows and only counts the rest. Adding
 * folds a repeat into its row or appends a new row, pushing the oldest into the count of others;
 * dismissing and withdrawing take rows away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notices/notice_list.hpp"

namespace morvik::notices {
namespace {

// Renders the list as a user would read it, oldest row first. The line for the others appears only
// when their count is not zero.
std::vector<std::string> rows(const NoticeList& list) {
    std::vector<std::string> texts;
    for (const auto& notice : list.shown()) texts.push_back(row_text(notice));
    if (list.others()) texts.push_back(others_text(list.others()));
    return texts;
}

using Rows = std::vector<std::string>;

TEST(NoticeList, TheSameNoticeFoldsIntoOneRowWithACount) {
    NoticeList list(3);
    for (int i = 0; i < 60; ++i) list.add("No program opens x:");
    EXPECT_EQ(rows(list), (Rows{"No program opens x: (\u00d760)"}));
}

TEST(NoticeList, AtMostAFewRowsShowAndTheOlderOnesAreCounted) {
    NoticeList list(3);
    for (int i = 0; i < 200; ++i) list.add("notice " + std::to_string(i));
    EXPECT_EQ(rows(list), (Rows{"notice 197", "notice 198", "notice 199", "197 more notices"}));
}

// The row for "a" stood for two notices, so pushing it out adds 2. Adding "a" again starts a new
// row and pushes out "b", which makes 3.
TEST(NoticeList, ARowPushedOutCountsEveryTimeItCame) {
    NoticeList list(2);
    list.add("a");
    list.add("a");
    list.add("b");
    list.add("c");
    EXPECT_EQ(rows(list), (Rows{"b", "c", "2 more notices"}));
    // Once out of view it counts with the others.
    list.add("a");
    EXPECT_EQ(rows(list), (Rows{"c", "a", "3 more notices"}));
}

TEST(NoticeList, DismissingTakesOneRowOrTheCount) {
    NoticeList list(2);
    for (auto text : {"a", "b", "c", "c"}) list.add(text);
    // An index past the last row changes nothing.
    list.dismiss(5);
    EXPECT_EQ(rows(list), (Rows{"b", "c (\u00d72)", "1 more notice"}));
    list.dismiss(0);
    EXPECT_EQ(rows(list), (Rows{"c (\u00d72)", "1 more notice"}));
    list.dismiss_others();
    EXPECT_EQ(rows(list), (Rows{"c (\u00d72)"}));
    list.add("d");
    // A repeat raises the count in place: the row stays ahead of "d".
    list.add("c");
    EXPECT_EQ(rows(list), (Rows{"c (\u00d73)", "d"}));
    list.dismiss(0);
    list.dismiss(0);
    EXPECT_EQ(rows(list), Rows{});
}

TEST(NoticeList, AWithdrawnNoticeLosesItsRowWhateverItsCount) {
    NoticeList list(3);
    for (auto text : {"reloaded", "a", "reloaded", "b"}) list.add(text);
    list.withdraw("reloaded");
    list.withdraw("never said");
    EXPECT_EQ(rows(list), (Rows{"a", "b"}));
}

TEST(NoticeList, WithNoRowsEveryNoticeIsCounted) {
    NoticeList list(0);
    list.add("a");
    list.add("a");
    EXPECT_EQ(rows(list), (Rows{"2 more notices"}));
}

}  // namespace
}  // namespace morvik::notices
