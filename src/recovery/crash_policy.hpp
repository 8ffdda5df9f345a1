#pragma once

#include <chrono>
#include <optional>

namespace morvik::recovery {

// Why the web process ended.
enum class Termination {
    crashed,
    exceeded_memory_limit,
    by_api,
    // WebKit ended it for a frame's load that a server redirected to a file:
    // WebKit refuses that redirect by ending the page's process, which it
    // reports as a crash, before any handler of the window hears of the
    // redirect.
    redirected_to_file,
};

enum class CrashResponse {
    none,
    reload,
    show_crash_page,
    // The page that made the refused load is loaded again, as a refused
    // navigation leaves it, and nothing is said.
    show_page_again,
    // Morvik's page for an answer it cannot show, which waits for the user.
    show_refusal_page,
};

// How long before WebKit's report of a crash the cancellation of a frame's
// load can come when both are WebKit's refusal of a redirect to a file. The
// window process hears the two within a millisecond of each other, in that
// order (with the window and web processes sharing one busy core too).
inline constexpr std::chrono::milliseconds cancellation_before_refusal_end{500};

// What ended the web process, from what WebKit reported and how long before
// it a frame's load was cancelled, when one was: a crash right after such a
// cancellation is WebKit refusing a redirect to a file. A real crash leaves
// no cancelled load behind: the process is gone before it could report one.
Termination told_apart(
    Termination reported,
    std::optional<std::chrono::steady_clock::duration> since_frame_load_cancelled) noexcept;

// A crashed web process is reloaded once; a second crash within a minute, or
// a web process stopped for using too much memory, shows Morvik's page, so a
// page that keeps crashing is never reloaded in a loop. Being stopped counts
// as a crash: a crash soon after it shows the page at once. A refused redirect
// to a file is no crash and never counts as one: the page is loaded again
// once, and a second refusal within a minute (a server that always redirects
// there) shows Morvik's page instead of loading it again.
class CrashPolicy {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds window{60};

    CrashResponse terminated(Termination reason, Clock::time_point now) noexcept;

  private:
    std::optional<Clock::time_point> last_crash_;
    std::optional<Clock::time_point> last_refusal_;
};

}  // namespace morvik::recovery
