#pragma once

#include <chrono>
#include <optional>

namespace morvik::activation {

using Clock = std::chrono::steady_clock;

// How long a press lets the page set one thing off, as long as the major
// browsers let it: what the click starts reaches Morvik only after the web
// and network processes have had their turn, which on a busy machine took
// more than a second. It is used up once, so a longer life starts no more.
inline constexpr std::chrono::milliseconds lifetime{5000};

// An input event that reached the web view, as far as activation cares.
struct Input {
    enum class Kind { button_press, button_release, key_press, key_release, other };
    Kind kind = Kind::other;
    // A key press of Shift, Ctrl, Alt, Super, Caps Lock and the like alone.
    bool modifier_key = false;
    // Esc leaves things (full screen, a bar); F11 is the window's own key.
    bool escape_key = false;
    bool window_key = false;
};

// Whether the user meant to act on the page: a mouse button going down, or a
// key going down that is not a modifier alone, Esc or the window's own key.
// A release never is: the press before it already was.
bool activates(const Input& input) noexcept;

// The user's latest activation of one web view, given by real input and
// used up by the first thing the page sets off with it. Everything a page
// can start beyond itself (a hand-off, a question) asks here first, so that
// one click starts one thing however many requests the page makes with it.
class UserActivation {
  public:
    // Notes an input event the web view received at `now`.
    void note(const Input& input, Clock::time_point now) noexcept;
    // Whether an activation given within the lifetime before `now` is unused.
    bool live(Clock::time_point now) const noexcept;
    // Uses the live activation up; false when there was none.
    bool consume(Clock::time_point now) noexcept;
    // Drops the activation there is: the input was Morvik's own to act on.
    void withdraw() noexcept;

  private:
    std::optional<Clock::time_point> given_;
};

}  // namespace morvik::activation
