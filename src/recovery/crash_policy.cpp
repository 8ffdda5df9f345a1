/*
 * Chooses the response to an ended web process from the reason and the time of the last crash,
 * which an end by API leaves untouched.
 */
#include "recovery/crash_policy.hpp"

namespace morvik::recovery {

CrashResponse CrashPolicy::terminated(Termination reason, Clock::time_point now) noexcept {
    switch (reason) {
        case Termination::by_api:
            return CrashResponse::none;
        case Termination::exceeded_memory_limit:
            last_crash_ = now;
            return CrashResponse::show_crash_page;
        case Termination::crashed:
            break;
    }
    // Compared before the time is overwritten: crashes 59 s apart show the page, 60 s apart
    // reload.
    const bool again = last_crash_ && now - *last_crash_ < window;
    last_crash_ = now;
    return again ? CrashResponse::show_crash_page : CrashResponse::reload;
}

}  // namespace morvik::recovery
