#include "recovery/recovery_state.hpp"

namespace morvik::recovery {

Steps RecoveryState::stop_timer() {
    Steps steps;
    steps.cancel_timer = timer_armed_;
    timer_armed_ = false;
    return steps;
}

Steps RecoveryState::failed(PageKind page) {
    Steps steps = stop_timer();
    steps.show_page = page;
    if (retries_by_itself(page)) {
        steps.retry_in = schedule_.next();
        timer_armed_ = true;
    }
    shown_ = page;
    phase_ = Phase::showing_page;
    return steps;
}

Steps RecoveryState::lost(PageKind fallback) {
    return failed(shown_.value_or(fallback));
}

Steps RecoveryState::terminated(Termination reason, CrashPolicy::Clock::time_point now) {
    switch (crashes_.terminated(reason, now)) {
        case CrashResponse::none:
            return {};
        case CrashResponse::show_crash_page:
            return failed(reason == Termination::exceeded_memory_limit
                              ? PageKind::used_too_much_memory
                              : PageKind::crashed);
        case CrashResponse::show_refusal_page:
            return failed(PageKind::cannot_show);
        case CrashResponse::show_page_again: {
            // The page at the address the shell stands at, as a refused
            // navigation would have left it.
            Steps steps = stop_timer();
            steps.load_again = true;
            phase_ = Phase::retrying;
            return steps;
        }
        case CrashResponse::reload:
            break;
    }
    Steps steps = stop_timer();
    steps.reload = true;
    phase_ = Phase::retrying;
    return steps;
}

Steps RecoveryState::load_started() {
    // The load of Morvik's own page starts while it is being shown; any other
    // load from it (a reload key, Try again, a retry) is the one in flight.
    if (phase_ != Phase::page_shown) return {};
    phase_ = Phase::retrying;
    return stop_timer();
}

Steps RecoveryState::load_committed() {
    if (phase_ == Phase::showing_page) {
        phase_ = Phase::page_shown;
        return {};
    }
    // The page itself committed: nothing is wrong any more.
    phase_ = Phase::normal;
    shown_.reset();
    schedule_.reset();
    return stop_timer();
}

Steps RecoveryState::timer_fired() {
    if (!timer_armed_) return {};
    timer_armed_ = false;
    Steps steps;
    if (phase_ == Phase::showing_page || phase_ == Phase::page_shown) {
        steps.load_again = true;
        phase_ = Phase::retrying;
    }
    return steps;
}

Steps RecoveryState::network_changed(bool available) {
    // Only a page that retries by itself is cut short; the crash page waits
    // for the user.
    if (!available || !timer_armed_) return {};
    Steps steps = stop_timer();
    steps.load_again = true;
    schedule_.reset();
    phase_ = Phase::retrying;
    return steps;
}

}  // namespace morvik::recovery
