#pragma once

#include <chrono>
#include <optional>

#include "recovery/crash_policy.hpp"
#include "recovery/load_failure.hpp"
#include "recovery/retry_schedule.hpp"

namespace morvik::recovery {

// What the shell does after an event, in this order: remove the retry timer,
// show a page, start the retry timer, load the failing address again, reload.
struct Steps {
    bool cancel_timer = false;
    std::optional<PageKind> show_page;
    // Starts the one retry timer; the shown page names the time it fires.
    std::optional<std::chrono::seconds> retry_in;
    bool load_again = false;
    bool reload = false;

    friend bool operator==(const Steps&, const Steps&) = default;
};

// The main frame's recovery from failed loads and crashed web processes.
// Pure: the shell feeds it WebKit's load events, the retry timer, the network
// monitor and web-process terminations, and carries out the steps it answers.
// At most one retry timer runs, and a retry starts only when no load is in
// flight; a committed load of the page ends the recovery.
class RecoveryState {
  public:
    enum class Phase {
        normal,        // the page is shown, or loading as usual
        showing_page,  // Morvik's page was asked for and has not committed yet
        page_shown,    // Morvik's page is shown, nothing is loading
        retrying,      // a load of the page is in flight from Morvik's page
    };

    // A main-frame load failed with a transport or TLS failure.
    Steps failed(PageKind page);
    // A main-frame load the network stack dropped: Morvik's page that is
    // shown stays what it says and the next wait starts; with none shown,
    // `fallback`.
    Steps lost(PageKind fallback);
    Steps terminated(Termination reason, CrashPolicy::Clock::time_point now);
    Steps load_started();
    Steps load_committed();
    Steps timer_fired();
    Steps network_changed(bool available);

    Phase phase() const noexcept { return phase_; }
    bool timer_armed() const noexcept { return timer_armed_; }

  private:
    Steps stop_timer();

    RetrySchedule schedule_;
    CrashPolicy crashes_;
    // Morvik's page while one stands in for the dashboard.
    std::optional<PageKind> shown_;
    Phase phase_ = Phase::normal;
    bool timer_armed_ = false;
};

}  // namespace morvik::recovery
