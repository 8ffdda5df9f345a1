#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "context/memory_ceiling.hpp"

namespace morvik::context {
namespace {

constexpr std::uint64_t mib = 1024 * 1024;
constexpr std::uint64_t gib = 1024 * mib;

struct CeilingCase {
    std::optional<std::uint64_t> physical;
    std::uint32_t limit_mib;
};

class Ceiling : public ::testing::TestWithParam<CeilingCase> {};

TEST_P(Ceiling, IsAQuarterOfTheMachineBetweenOneAndFourGiB) {
    EXPECT_EQ(memory_ceiling_for(GetParam().physical).limit_mib, GetParam().limit_mib);
}

INSTANTIATE_TEST_SUITE_P(Machines, Ceiling,
                         ::testing::Values(
                             // Unknown, or smaller than four times the floor: the floor.
                             CeilingCase{std::nullopt, 1024}, CeilingCase{0, 1024},
                             CeilingCase{512 * mib, 1024}, CeilingCase{2 * gib, 1024},
                             CeilingCase{4 * gib - mib, 1024}, CeilingCase{4 * gib, 1024},
                             // A quarter, rounded down to whole MiB.
                             CeilingCase{4 * gib + 4 * mib, 1025}, CeilingCase{6 * gib, 1536},
                             CeilingCase{8 * gib, 2048}, CeilingCase{8 * gib - 2 * mib, 2047},
                             CeilingCase{12 * gib, 3072}, CeilingCase{16 * gib, 4096},
                             // Larger machines: the ceiling.
                             CeilingCase{32 * gib, 4096}, CeilingCase{1024 * gib, 4096},
                             CeilingCase{UINT64_MAX, 4096}));

TEST(Ceiling, TrimsFromHalfCollectsFromThreeQuartersAndStopsAtTheLimit) {
    const auto ceiling = memory_ceiling_at(256);
    EXPECT_EQ(ceiling, (MemoryCeiling{.limit_mib = 256,
                                      .conservative_threshold = 0.5,
                                      .strict_threshold = 0.75,
                                      .kill_threshold = 1.0,
                                      .poll_interval_seconds = 5.0}));
    // WebKit's own rules for the settings: each threshold above the one before.
    EXPECT_GT(ceiling.conservative_threshold, 0.0);
    EXPECT_LT(ceiling.conservative_threshold, ceiling.strict_threshold);
    EXPECT_LT(ceiling.strict_threshold, 1.0);
    EXPECT_GT(ceiling.kill_threshold, ceiling.strict_threshold);
    EXPECT_GT(ceiling.poll_interval_seconds, 0.0);
    // The machine's ceiling has the same thresholds around its own limit.
    EXPECT_EQ(memory_ceiling_for(8 * gib), memory_ceiling_at(2048));
}

}  // namespace
}  // namespace morvik::context
