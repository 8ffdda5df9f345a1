/*
 * Decides which input events count as the user acting and keeps the time of the latest one. live()
 * only measures that time's age, while consume() and withdraw() clear it, so one press is spent at
 * most once.
 */
#include "activation/user_activation.hpp"

namespace morvik::activation {

bool activates(const Input& input) noexcept {
    switch (input.kind) {
        case Input::Kind::button_press:
            return true;
        case Input::Kind::key_press:
            return !input.modifier_key && !input.escape_key && !input.window_key;
        case Input::Kind::button_release:
        case Input::Kind::key_release:
        case Input::Kind::other:
            return false;
    }
    return false;
}

void UserActivation::note(const Input& input, Clock::time_point now) noexcept {
    if (activates(input)) given_ = now;
}

bool UserActivation::live(Clock::time_point now) const noexcept {
    // A clock that went back cannot make an old press new.
    return given_ && now >= *given_ && now - *given_ <= lifetime;
}

bool UserActivation::consume(Clock::time_point now) noexcept {
    // Read before the reset, which clears an expired time as well.
    const bool was_live = live(now);
    given_.reset();
    return was_live;
}

void UserActivation::withdraw() noexcept {
    given_.reset();
}

}  // namespace morvik::activation
