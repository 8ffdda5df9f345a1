/*
 * Looks a key press up in one constant table, where stage, key and modifiers must all match. Esc
 * also has a function of its own, because that choice depends on window state the table does not
 * hold. DOM names map to the same Key values, so presses reported from the page can use the same
 * lookup.
 */
#include "window_features/window_keys.hpp"

#include <array>

namespace morvik::window_features {
namespace {

using Key = KeyPress::Key;

struct Binding {
    KeyStage stage;
    Key key;
    bool ctrl;
    bool shift;
    bool alt;
    WindowAction action;
};

// Every key of the window, in one place.
constexpr std::array<Binding, 14> bindings{{
    {KeyStage::before_page, Key::f5, false, false, false, WindowAction::reload},
    {KeyStage::before_page, Key::f5, false, true, false, WindowAction::reload_bypassing_cache},
    {KeyStage::before_page, Key::r, true, false, false, WindowAction::reload},
    {KeyStage::before_page, Key::r, true, true, false, WindowAction::reload_bypassing_cache},
    {KeyStage::after_page, Key::f, true, false, false, WindowAction::open_find},
    {KeyStage::after_page, Key::g, true, false, false, WindowAction::find_next},
    {KeyStage::after_page, Key::g, true, true, false, WindowAction::find_previous},
    {KeyStage::after_page, Key::escape, false, false, false, WindowAction::close_find},
    {KeyStage::after_page, Key::p, true, false, false, WindowAction::print},
    {KeyStage::after_page, Key::w, true, false, false, WindowAction::close_window},
    {KeyStage::after_page, Key::q, true, false, false, WindowAction::close_window},
    {KeyStage::after_page, Key::f11, false, false, false, WindowAction::toggle_fullscreen},
    {KeyStage::page_left, Key::arrow_left, false, false, true, WindowAction::go_back},
    {KeyStage::page_left, Key::arrow_right, false, false, true, WindowAction::go_forward},
}};

}  // namespace

WindowAction window_action(KeyStage stage, KeyPress press) noexcept {
    // Bindings have no field for Super or repeats, so both are turned away here; otherwise a held
    // F11 would keep toggling full screen.
    if (press.super || press.repeat || press.key == Key::other) return WindowAction::none;
    for (const Binding& binding : bindings) {
        // Ctrl+Shift+R passes over the Ctrl+R row because shift differs. No two rows share all
        // five values, so their order does not matter.
        if (binding.stage == stage && binding.key == press.key && binding.ctrl == press.ctrl &&
            binding.shift == press.shift && binding.alt == press.alt)
            return binding.action;
    }
    return WindowAction::none;
}

EscapeAction escape_action(bool find_bar_open, bool fullscreen) noexcept {
    // With both true, the first Esc closes the bar and a later one leaves full screen.
    if (find_bar_open) return EscapeAction::close_find;
    if (fullscreen) return EscapeAction::leave_fullscreen;
    return EscapeAction::none;
}

KeyPress::Key key_of_dom_name(std::string_view name) noexcept {
    if (name == "ArrowLeft") return Key::arrow_left;
    if (name == "ArrowRight") return Key::arrow_right;
    return Key::other;
}

}  // namespace morvik::window_features
