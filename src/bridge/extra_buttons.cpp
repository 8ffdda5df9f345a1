/*
 * Turns presses and releases of buttons 8 and 9 into synthetic events. The caller's state carries
 * a mask of those two buttons and the last click count from one call to the next. Events have to
 * arrive in the order they happened, since a release reports the count that an earlier press
 * stored.
 */
#include "bridge/extra_buttons.hpp"

namespace morvik::bridge {
namespace {

// The bits 8 and 16 lie above the 1, 2 and 4 that stand for the ordinary buttons in the same mask;
// 0 means the button is not handled here.
unsigned extra_button_bit(unsigned button) {
    return button == 8 ? 8u : button == 9 ? 16u : 0u;
}

int click_count_of(NativeButtonEvent::Kind kind) {
    switch (kind) {
        case NativeButtonEvent::Kind::double_press:
            return 2;
        case NativeButtonEvent::Kind::triple_press:
            return 3;
        default:
            return 1;
    }
}

}  // namespace

ButtonTranslation translate_button_event(ExtraButtonState& state, const NativeButtonEvent& event) {
    const unsigned bit = extra_button_bit(event.button);
    if (bit == 0) return {};
    const bool release = event.kind == NativeButtonEvent::Kind::release;
    // Returns before the state changes; the double or triple press that follows sets the held bit
    // and the count.
    if (event.kind == NativeButtonEvent::Kind::press && event.multiple_press_follows)
        return {.consumed = true, .event = std::nullopt};
    if (release) {
        state.held &= ~bit;
    } else {
        state.held |= bit;
        state.click_count = click_count_of(event.kind);
    }
    unsigned held = state.held;
    // Native buttons 2 and 3 swap places in the mask: with button 8 and native button 3 down, held
    // is 8 | 2 = 10.
    if (event.state & native_state::button1) held |= 1;
    if (event.state & native_state::button3) held |= 2;
    if (event.state & native_state::button2) held |= 4;
    return {.consumed = true,
            .event = ExtraButtonEvent{
                .press = !release,
                .hardware_button = event.button,
                .held_buttons = held,
                .click_count = state.click_count,
                .x = event.x,
                .y = event.y,
                .screen_x = event.x,
                .screen_y = event.y,
                .ctrl = (event.state & native_state::control) != 0,
                .super = (event.state & native_state::super) != 0,
                .shift = (event.state & native_state::shift) != 0,
                .alt = (event.state & native_state::alt) != 0,
            }};
}

}  // namespace morvik::bridge
