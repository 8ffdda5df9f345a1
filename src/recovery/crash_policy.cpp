/*
 * Picks the answer to each end of the web process. told_apart keeps no state and can turn a
 * reported crash into a refused redirect; terminated remembers crashes and refusals as two
 * separate times, so neither shortens the other's window.
 */
#include "recovery/crash_policy.hpp"

namespace morvik::recovery {
namespace {

bool within(const std::optional<CrashPolicy::Clock::time_point>& last,
            CrashPolicy::Clock::time_point now) noexcept {
    return last && now - *last < CrashPolicy::window;
}

}  // namespace

Termination told_apart(
    Termination reported,
    std::optional<std::chrono::steady_clock::duration> since_frame_load_cancelled) noexcept {
    if (reported != Termination::crashed || !since_frame_load_cancelled) return reported;
    const auto since = *since_frame_load_cancelled;
    // A negative span stays a crash. Both bounds count: 0 ms and 500 ms are refusals, 501 ms is a
    // crash.
    return since >= std::chrono::steady_clock::duration::zero() &&
                   since <= cancellation_before_refusal_end
               ? Termination::redirected_to_file
               : reported;
}

CrashResponse CrashPolicy::terminated(Termination reason, Clock::time_point now) noexcept {
    switch (reason) {
        case Termination::by_api:
            return CrashResponse::none;
        case Termination::redirected_to_file: {
            const bool again = within(last_refusal_, now);
            last_refusal_ = now;
            return again ? CrashResponse::show_refusal_page : CrashResponse::show_page_again;
        }
        case Termination::exceeded_memory_limit:
            last_crash_ = now;
            return CrashResponse::show_crash_page;
        case Termination::crashed:
            break;
    }
    const bool again = within(last_crash_, now);
    // Stored on every crash, so crashes at 0, 50 and 100 s give reload, page, page.
    last_crash_ = now;
    return again ? CrashResponse::show_crash_page : CrashResponse::reload;
}

}  // namespace morvik::recovery
