/*
 * Steps through a fixed table of retry waits.
 */
#include "recovery/retry_schedule.hpp"

#include <array>

namespace morvik::recovery {
namespace {

constexpr std::array<std::chrono::seconds, 5> waits{
    std::chrono::seconds{1}, std::chrono::seconds{2}, std::chrono::seconds{5},
    std::chrono::seconds{10}, std::chrono::seconds{30}};

}  // namespace

std::chrono::seconds RetrySchedule::next() noexcept {
    const auto wait = waits[step_];
    // The index stops at 4, so the fifth and later calls return 30 seconds.
    if (step_ + 1 < waits.size()) ++step_;
    return wait;
}

}  // namespace morvik::recovery
