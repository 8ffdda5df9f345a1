#pragma once

#include <optional>

#include "bridge/page_scripts.hpp"

namespace morvik::bridge {

// A native button event as the window shell reads it off GDK, in plain
// values. The state bits are GDK's (the shell checks that they agree).
struct NativeButtonEvent {
    // GDK reports the second and third press of a multiple click twice: first
    // as a plain press, right after it as a double or triple press.
    enum class Kind { press, double_press, triple_press, release };
    Kind kind = Kind::press;
    unsigned button = 8;
    unsigned state = 0;
    // This plain press is followed at once by the double or triple press that
    // GDK made of it.
    bool multiple_press_follows = false;
    double x = 0, y = 0;
};

namespace native_state {
inline constexpr unsigned shift = 1u << 0;
inline constexpr unsigned control = 1u << 2;
inline constexpr unsigned alt = 1u << 3;  // GDK's MOD1
inline constexpr unsigned button1 = 1u << 8;
inline constexpr unsigned button2 = 1u << 9;
inline constexpr unsigned button3 = 1u << 10;
inline constexpr unsigned super = 1u << 26;
}  // namespace native_state

// What a web view remembers between button events: which of the back and
// forward buttons are held (GDK's state has no bits for them) and the click
// count of the last press, which its release repeats.
struct ExtraButtonState {
    unsigned held = 0;
    int click_count = 1;
};

struct ButtonTranslation {
    bool consumed = false;                  // false: not ours, WebKit handles it
    std::optional<ExtraButtonEvent> event;  // the synthetic event, if one is sent
};

// Buttons 8 and 9 are consumed: each press and release becomes one synthetic
// event with the held buttons and the click count (1, 2 or 3); the plain press
// that GDK sends ahead of a double or triple press sends nothing. Every other
// button is left alone.
ButtonTranslation translate_button_event(ExtraButtonState& state, const NativeButtonEvent& event);

}  // namespace morvik::bridge
