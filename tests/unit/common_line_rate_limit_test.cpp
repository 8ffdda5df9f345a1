#include "common/line_rate_limit.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace morvik {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

struct Limit {
    LineRateLimit::Clock::time_point now = LineRateLimit::Clock::time_point{} + 1h;
    LineRateLimit limit{3, 1s, [](std::size_t n) { return std::to_string(n) + " left out"; },
                        [this] { return now; }};
};

TEST(LineRateLimit, LetsAFewLinesThroughEachWindowAndCountsTheRest) {
    Limit l;
    Lines written;
    for (int i = 0; i < 10; ++i) {
        for (auto& line : l.limit.lines_for("line " + std::to_string(i))) written.push_back(line);
        l.now += 10ms;
    }
    EXPECT_EQ(written, (Lines{"line 0", "line 1", "line 2"}));
    EXPECT_EQ(l.limit.overdue(), std::nullopt);  // the window is still open
    EXPECT_EQ(l.limit.count_due_at(), LineRateLimit::Clock::time_point{} + 1h + 1s);

    // The next window: first the count, then the line.
    l.now = LineRateLimit::Clock::time_point{} + 1h + 1s;
    EXPECT_EQ(l.limit.lines_for("line 10"), (Lines{"7 left out", "line 10"}));
    EXPECT_EQ(l.limit.count_due_at(), std::nullopt);
    EXPECT_EQ(l.limit.lines_for("line 11"), (Lines{"line 11"}));
}

TEST(LineRateLimit, TheCountComesOnceWhenTheWindowIsOverEvenWithNoMoreLines) {
    Limit l;
    for (int i = 0; i < 5; ++i) l.limit.lines_for("x");
    l.now += 999ms;
    EXPECT_EQ(l.limit.overdue(), std::nullopt);
    l.now += 1ms;
    EXPECT_EQ(l.limit.overdue(), "2 left out");
    EXPECT_EQ(l.limit.overdue(), std::nullopt);
    EXPECT_EQ(l.limit.count_due_at(), std::nullopt);
    // A fresh window after the count: three lines again.
    EXPECT_EQ(l.limit.lines_for("a"), (Lines{"a"}));
    EXPECT_EQ(l.limit.lines_for("b"), (Lines{"b"}));
    EXPECT_EQ(l.limit.lines_for("c"), (Lines{"c"}));
    EXPECT_EQ(l.limit.lines_for("d"), Lines{});
}

TEST(LineRateLimit, FewLinesAreNeverCountedNorHeldBack) {
    Limit l;
    for (int second = 0; second < 4; ++second) {
        EXPECT_EQ(l.limit.lines_for("a"), (Lines{"a"}));
        EXPECT_EQ(l.limit.lines_for("b"), (Lines{"b"}));
        l.now += 1500ms;
        EXPECT_EQ(l.limit.overdue(), std::nullopt);
    }
}

TEST(LineRateLimit, AFloodWritesBoundedLinesAndCountsEveryOneLeftOut) {
    Limit l;
    std::size_t lines = 0, counted = 0;
    auto take = [&](const Lines& out) {
        for (const auto& line : out) {
            if (line.ends_with(" left out")) {
                counted += std::stoul(line);
            } else {
                ++lines;
            }
        }
    };
    // 100,000 lines over ten seconds.
    for (int i = 0; i < 100000; ++i) {
        take(l.limit.lines_for("x"));
        l.now += 100us;
    }
    l.now += 1s;
    if (auto count = l.limit.overdue()) take({*count});
    EXPECT_LE(lines, 3u * 11);
    EXPECT_EQ(lines + counted, 100000u);
}

}  // namespace
}  // namespace morvik
