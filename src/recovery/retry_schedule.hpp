#pragma once

#include <chrono>
#include <cstddef>

namespace morvik::recovery {

// The waits between retries of a dashboard that cannot be reached: 1, 2, 5,
// 10 and 30 seconds, then every 30 seconds.
class RetrySchedule {
  public:
    // The wait before the next retry; each call moves one step on.
    std::chrono::seconds next() noexcept;
    // Back to the first, short wait.
    void reset() noexcept { step_ = 0; }

  private:
    std::size_t step_ = 0;
};

}  // namespace morvik::recovery
