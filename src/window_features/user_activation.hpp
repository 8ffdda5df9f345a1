#pragma once

#include <chrono>
#include <optional>

namespace morvik::window_features {

// An input event of the user's on the page, as far as activation goes.
struct UserInput {
    enum class Kind { button_press, key_press, key_release } kind = Kind::button_press;
    // For keys: a modifier alone (Shift, Ctrl, Alt, Super), or Esc.
    bool modifier = false;
    bool escape = false;
};

// Whether `input` gives the page an activation: a press of a mouse button, or
// of a key that is not a modifier alone and not Esc. No release does.
bool activates(UserInput input) noexcept;

// The user's latest activation of a page, to be used by one thing the page
// sets off (a download, a print dialog, a hand-off): the first that asks for
// it takes it, and every later one of the same activation goes without.
class UserActivation {
  public:
    using Clock = std::chrono::steady_clock;
    // An activation left unused lapses after this, as a browser's transient
    // activation does.
    static constexpr std::chrono::seconds lifetime{5};

    // The user pressed a button or a key that activates, at `at`.
    void activated(Clock::time_point at) noexcept;
    // Takes the activation: true when one is there, unused and not lapsed at
    // `now`, and never twice for one.
    bool consume(Clock::time_point now) noexcept;
    // Whether consume() would take one, leaving it there.
    bool available(Clock::time_point now) const noexcept;
    // The page the activation was for is gone.
    void forget() noexcept;

  private:
    std::optional<Clock::time_point> at_;
};

}  // namespace morvik::window_features
