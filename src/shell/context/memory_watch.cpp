/*
 * Polls the private memory of the web processes below this one and reports each that reaches the
 * ceiling. A single one-shot GLib timer drives it: on_look runs look(), which returns the gap to
 * wait, and schedule() arms the next timer with it. The process list is cached between looks, and
 * a set of pids already reported keeps the callback from repeating. All of this state lives in one
 * MemoryWatch attached to the web view.
 */
#include "shell/context/memory_watch.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "common/process_tree.hpp"
#include "context/process_memory.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* web_program = "WebKitWebProcess";
// Web processes come and go with navigations and crashes; the list of them
// is read again this often (reading it walks the whole process table).
constexpr std::chrono::seconds list_age{2};

struct MemoryWatch {
    context::MemoryCeiling ceiling;
    std::function<void()> reached;
    guint timer = 0;
    std::vector<int> processes;
    Clock::time_point listed{};
    // Processes already stopped: they stay in the table a moment longer.
    std::set<int> stopped;

    MemoryWatch() = default;
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;
    // A pending timer holds a raw pointer to this object, so it must go first. Zero means that
    // none is pending.
    ~MemoryWatch() {
        if (timer) g_source_remove(timer);
    }

    std::chrono::milliseconds look();
    void schedule(std::chrono::milliseconds gap);
};

gboolean on_look(gpointer data) {
    auto& watch = *static_cast<MemoryWatch*>(data);
    // The source now firing ends through the return value below, so its id must not linger for the
    // destructor to remove. schedule() then stores the new one.
    watch.timer = 0;
    watch.schedule(watch.look());
    return G_SOURCE_REMOVE;
}

void MemoryWatch::schedule(std::chrono::milliseconds gap) {
    timer = g_timeout_add(static_cast<guint>(gap.count()), guarded<on_look>, this);
}

std::chrono::milliseconds MemoryWatch::look() {
    const auto now = Clock::now();
    // An empty list is read again at every look, so a first process is not missed for two seconds.
    // A list 0.5 s old is kept, one 2 s old is replaced.
    if (processes.empty() || now - listed >= list_age) {
        processes = processes_under(static_cast<int>(getpid()), web_program);
        listed = now;
        // Pids that have left the table are forgotten: the system may give the same number to a
        // new process, which has to be watched afresh.
        std::erase_if(stopped, [&](int pid) {
            return std::find(processes.begin(), processes.end(), pid) == processes.end();
        });
    }
    auto gap = context::longest_look_gap;
    for (int pid : processes) {
        if (stopped.contains(pid)) continue;
        const auto held = context::private_kib_of(pid);
        // Without a reading, as for a process that ended since the list was made, the pid is
        // passed over and does not shorten the gap.
        if (!held) continue;
        if (context::reached_ceiling(*held, ceiling)) {
            // Noted before the callback runs, so that later looks skip this pid while it stays in
            // the table.
            stopped.insert(pid);
            if (reached) reached();
            continue;
        }
        // The most urgent process sets the pace: gaps of 800 ms and 200 ms give 200 ms for both.
        gap = std::min(gap, context::next_look_after(*held, ceiling));
    }
    return gap;
}

}  // namespace

void watch_web_process_memory(WebKitWebView* view, const context::MemoryCeiling& ceiling,
                              std::function<void()> reached) {
    auto* watch = attach_to(view, std::make_unique<MemoryWatch>());
    watch->ceiling = ceiling;
    watch->reached = std::move(reached);
    // Started last, once the ceiling and the callback are in place, since a look reads both.
    watch->schedule(context::longest_look_gap);
}

}  // namespace morvik::shell
