#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvik {

// Lets at most `per_window` lines through in each window of time and leaves
// the rest out, counting them. Once a window in which lines were left out is
// over, one line says how many: before the next line that is let through, or
// when `overdue` is asked, whichever comes first. Pure: time comes from the
// clock it is given.
class LineRateLimit {
  public:
    using Clock = std::chrono::steady_clock;

    LineRateLimit(std::size_t per_window, Clock::duration window,
                  std::function<std::string(std::size_t)> left_out_line,
                  std::function<Clock::time_point()> now = Clock::now);

    // What to write for one more line, in order: nothing when it is left
    // out; the count of an earlier window's left-out lines before it, if one
    // is due.
    std::vector<std::string> lines_for(std::string line);

    // The count line of a window that is over, once; nothing otherwise (no
    // line was left out, or the window is still open).
    std::optional<std::string> overdue();

    // When the count of the lines left out so far falls due; nothing when
    // none was left out.
    std::optional<Clock::time_point> count_due_at() const;

  private:
    std::optional<std::string> close_window_if_over(Clock::time_point now);

    std::size_t per_window_;
    Clock::duration window_;
    std::function<std::string(std::size_t)> left_out_line_;
    std::function<Clock::time_point()> now_;
    std::optional<Clock::time_point> window_start_;
    std::size_t written_ = 0;
    std::size_t left_out_ = 0;
};

}  // namespace morvik
