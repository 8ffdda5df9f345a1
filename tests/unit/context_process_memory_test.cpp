/*
 * Exercises a memory watch in the order its values flow: a status text or a live process id
 * becomes a count of KiB, that count is held against a MemoryCeiling, and the room left sets the
 * wait before the next look. A last test finds processes by program name through lists of children
 * in a made-up process folder. Limits are in MiB and held memory in KiB, hence the factors of
 * 1024.
 */
#include "context/process_memory.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/process_tree.hpp"

namespace morvik::context {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

struct StatusCase {
    std::string status;
    std::optional<std::uint64_t> kib;
};

class PrivateMemory : public testing::TestWithParam<StatusCase> {};

TEST_P(PrivateMemory, IsAnonymousResidentAndSwappedMemory) {
    EXPECT_EQ(private_kib_in_status(GetParam().status), GetParam().kib) << GetParam().status;
}

// RssAnon and VmSwap are added, 400000 + 2048 = 402048, while VmRSS, RssFile and RssShmem stay
// out. One of the two is enough, and the last line needs no newline.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrivateMemory,
    testing::Values(
        StatusCase{"Name:\tWebKitWebProces\nVmRSS:\t  500000 kB\nRssAnon:\t  400000 kB\n"
                   "RssFile:\t   90000 kB\nRssShmem:\t   10000 kB\nVmSwap:\t    2048 kB\n",
                   402048},
        StatusCase{"RssAnon:\t  1234 kB\n", 1234}, StatusCase{"VmSwap:\t 7 kB", 7},
        // Neither: a kernel thread, or not a status text at all.
        StatusCase{"Name:\tkthreadd\nVmRSS:\t 0 kB\n", std::nullopt}, StatusCase{"", std::nullopt},
        // A field that only begins like one, or is not in kB.
        StatusCase{"RssAnonX:\t 5 kB\nRssAnon:\t 6 kB\n", 6},
        StatusCase{"RssAnon:\t 6 pages\n", std::nullopt}));

TEST(PrivateMemory, OfThisProcessIsRead) {
    const auto held = private_kib_of(static_cast<int>(getpid()));
    ASSERT_TRUE(held);
    EXPECT_GT(*held, 0U);
    EXPECT_FALSE(private_kib_of(-1));
}

TEST(Ceiling, IsReachedAtTheLimitTimesTheKillThreshold) {
    const auto ceiling = memory_ceiling_at(1024);
    // 1024 MiB times a kill threshold of 1.0 is 1048576 KiB: that figure counts as reached, one
    // KiB less does not.
    EXPECT_FALSE(reached_ceiling(1024 * 1024 - 1, ceiling));
    EXPECT_TRUE(reached_ceiling(1024 * 1024, ceiling));
    EXPECT_FALSE(reached_ceiling(1U << 30, MemoryCeiling{}));
}

struct GapCase {
    std::uint64_t held_mib;
    milliseconds gap;
};

class LookGap : public testing::TestWithParam<GapCase> {};

// The gap is the room left plus the overshoot, divided by the growth rate. With 900 MiB held, 124
// + 256 = 380 MiB at 1024 MiB a second gives 371 ms, rounded down; with nothing held it would be
// 1250 ms, so the cap applies.
TEST_P(LookGap, ShrinksWithTheRoomLeft) {
    const auto ceiling = memory_ceiling_at(1024);
    EXPECT_EQ(next_look_after(GetParam().held_mib * 1024, ceiling), GetParam().gap)
        << GetParam().held_mib;
}

// 1 GiB a second, with 256 MiB past the ceiling allowed: a quarter of a
// second at the ceiling and past it.
INSTANTIATE_TEST_SUITE_P(Held, LookGap,
                         testing::Values(GapCase{0, longest_look_gap},
                                         GapCase{900, milliseconds(371)},
                                         GapCase{1000, milliseconds(273)},
                                         GapCase{2000, milliseconds(250)}));

TEST(LookGap, NeverLongerThanASecond) {
    EXPECT_EQ(next_look_after(0, memory_ceiling_at(4096)), longest_look_gap);
}

// At the fastest growth a page is found within the overshoot: what it takes
// between two looks fits in the room that was left and the overshoot.
TEST(LookGap, KeepsUpWithTheFastestGrowth) {
    const auto ceiling = memory_ceiling_at(1024);
    for (std::uint64_t held = 0; held < 1024 * 1024; held += 4096) {
        const auto gap = next_look_after(held, ceiling);
        const std::uint64_t grown =
            fastest_growth_mib_per_second * 1024 * static_cast<std::uint64_t>(gap.count()) / 1000;
        // Both sides are in KiB. The final 1024U is one MiB of slack, about what a single
        // millisecond of growth adds.
        EXPECT_LE(held + grown, (1024U + overshoot_mib) * 1024U + 1024U) << held;
    }
}

TEST(ProcessTree, FollowsTheKernelsListsOfChildren) {
    const auto root = fs::temp_directory_path() / ("morvik-tasks-" + std::to_string(getpid()));
    fs::remove_all(root);
    const auto process = [&](int pid, const std::vector<int>& children,
                             const std::string& program) {
        fs::create_directories(root / std::to_string(pid) / "task" / std::to_string(pid));
        std::ofstream list(root / std::to_string(pid) / "task" / std::to_string(pid) / "children");
        for (int child : children) list << child << ' ';
        std::ofstream(root / std::to_string(pid) / "cmdline") << program << '\0';
    };
    // 13 is listed only under 11, a program of another name, so the search must go on below
    // processes that do not match.
    process(10, {11, 12}, "/usr/bin/morvik");
    process(11, {13}, "/usr/bin/bwrap");
    process(12, {}, "/usr/lib/WebKitWebProcess");
    process(13, {}, "/usr/lib/WebKitWebProcess");
    process(20, {}, "/usr/lib/WebKitWebProcess");  // no child of the root's
    auto found = processes_under(10, "WebKitWebProcess", root);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int>{12, 13}));
    fs::remove_all(root);
}

}  // namespace
}  // namespace morvik::context
