/*
 * Counts lines in windows that open with the first line after the previous window closed, not on a
 * fixed grid. Both lines_for and overdue first close a window that has run out, which may yield
 * its count line; lines_for then counts the new line.
 */
#include "common/line_rate_limit.hpp"

#include <utility>

namespace morvik {

LineRateLimit::LineRateLimit(std::size_t per_window, Clock::duration window,
                             std::function<std::string(std::size_t)> left_out_line,
                             std::function<Clock::time_point()> now)
    : per_window_(per_window),
      window_(window),
      left_out_line_(std::move(left_out_line)),
      now_(std::move(now)) {}

std::optional<std::string> LineRateLimit::close_window_if_over(Clock::time_point now) {
    if (!window_start_ || now - *window_start_ < window_) return std::nullopt;
    window_start_.reset();
    written_ = 0;
    if (left_out_ == 0) return std::nullopt;
    // The count is cleared before the callback runs, so it is reported once.
    return left_out_line_(std::exchange(left_out_, 0));
}

std::vector<std::string> LineRateLimit::lines_for(std::string line) {
    const auto now = now_();
    std::vector<std::string> lines;
    if (auto count = close_window_if_over(now)) lines.push_back(std::move(*count));
    if (!window_start_) window_start_ = now;
    // With a limit of 0, every line is left out.
    if (written_ < per_window_) {
        ++written_;
        lines.push_back(std::move(line));
    } else {
        ++left_out_;
    }
    return lines;
}

std::optional<std::string> LineRateLimit::overdue() {
    return close_window_if_over(now_());
}

std::optional<LineRateLimit::Clock::time_point> LineRateLimit::count_due_at() const {
    if (left_out_ == 0 || !window_start_) return std::nullopt;
    return *window_start_ + window_;
}

}  // namespace morvik
