/*
 * Writes wrong-key lines to standard error through a rate limit, with a GLib timer that reports
 * how many were left out. Each incoming line passes the limit and then arms the timer if a count
 * is pending. The writer's lock covers the limit and the timer id in both paths, and shared
 * ownership keeps the writer alive while a timer is pending.
 */
#include "shell/bridge/key_mismatch_lines.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "common/line_rate_limit.hpp"
#include "shell/common/c_callback.hpp"

namespace morvik::shell {
namespace {

constexpr std::size_t lines_per_second = 10;

std::string left_out_line(std::size_t count) {
    return "invoke key mismatch: the lines of " + std::to_string(count) +
           " more calls that presented a wrong invoke key were left out";
}

void write_line(const std::string& line) {
    // Text and newline go out in a single fwrite, so another thread's output cannot land between
    // them.
    std::string text = line + '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

struct Writer {
    std::mutex lock;
    LineRateLimit limit{lines_per_second, std::chrono::seconds{1}, left_out_line};
    guint timer = 0;
};

void schedule_count(const std::shared_ptr<Writer>& writer);

// The second in which lines were left out is over: their count, even when no
// more lines come.
gboolean on_count_due(gpointer data) {
    const auto& writer = *static_cast<std::shared_ptr<Writer>*>(data);
    std::lock_guard guard(writer->lock);
    // Must be cleared before schedule_count, which arms nothing while a timer id is set.
    writer->timer = 0;
    if (auto line = writer->limit.overdue()) write_line(*line);
    schedule_count(writer);
    return G_SOURCE_REMOVE;
}

// GLib frees the timer's reference to the writer, whether it ran or not.
void release_writer(gpointer data) noexcept {
    std::unique_ptr<std::shared_ptr<Writer>> owned(static_cast<std::shared_ptr<Writer>*>(data));
}

// With the writer's lock held.
void schedule_count(const std::shared_ptr<Writer>& writer) {
    const auto due = writer->limit.count_due_at();
    if (writer->timer || !due) return;
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(*due - LineRateLimit::Clock::now());
    // Rounded up and one more millisecond, so the timer does not fire before the count is due:
    // 250.3 ms left gives 251 + 1 = 252, and a time already past gives 1.
    const auto interval = static_cast<guint>(std::max<long>(wait.count(), 0) + 1);
    auto holder = std::make_unique<std::shared_ptr<Writer>>(writer);
    writer->timer = g_timeout_add_full(G_PRIORITY_DEFAULT, interval, guarded<on_count_due>,
                                       holder.release(), release_writer);
}

}  // namespace

std::function<void(std::string_view)> key_mismatch_writer() {
    auto writer = std::make_shared<Writer>();
    return [writer](std::string_view line) {
        std::lock_guard guard(writer->lock);
        for (const auto& text : writer->limit.lines_for(std::string(line))) write_line(text);
        schedule_count(writer);
    };
}

}  // namespace morvik::shell
