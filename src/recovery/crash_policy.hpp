#pragma once

#include <chrono>
#include <optional>

namespace morvik::recovery {

// Why the web process ended.
enum class Termination { crashed, exceeded_memory_limit, by_api };

enum class CrashResponse { none, reload, show_crash_page };

// A crashed web process is reloaded once; a second crash within a minute, or
// a web process stopped for using too much memory, shows Morvik's page, so a
// page that keeps crashing is never reloaded in a loop. Being stopped counts
// as a crash: a crash soon after it shows the page at once.
class CrashPolicy {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds window{60};

    CrashResponse terminated(Termination reason, Clock::time_point now) noexcept;

  private:
    std::optional<Clock::time_point> last_crash_;
};

}  // namespace morvik::recovery
