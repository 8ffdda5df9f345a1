/*
 * One optional time point is the whole state: a new activation overwrites it and consuming or
 * forgetting empties it, so activations never add up.
 */
#include "window_features/user_activation.hpp"

namespace morvik::window_features {

bool activates(UserInput input) noexcept {
    switch (input.kind) {
        case UserInput::Kind::button_press:
            return true;
        case UserInput::Kind::key_press:
            return !input.modifier && !input.escape;
        case UserInput::Kind::key_release:
            return false;
    }
    return false;
}

void UserActivation::activated(Clock::time_point at) noexcept {
    at_ = at;
}

bool UserActivation::available(Clock::time_point now) const noexcept {
    // Exactly five seconds still counts; a `now` earlier than the stored time does not.
    return at_ && now >= *at_ && now - *at_ <= lifetime;
}

bool UserActivation::consume(Clock::time_point now) noexcept {
    if (!available(now)) return false;
    at_.reset();
    return true;
}

void UserActivation::forget() noexcept {
    at_.reset();
}

}  // namespace morvik::window_features
