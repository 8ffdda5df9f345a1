#include "window_features/window_keys.hpp"

namespace morvik::window_features {

WindowAction window_action(KeyPress press) noexcept {
    using Key = KeyPress::Key;
    if (press.alt || press.super) return WindowAction::none;
    if (!press.ctrl) {
        if (press.shift) return WindowAction::none;
        if (press.key == Key::f11) return WindowAction::toggle_fullscreen;
        if (press.key == Key::escape) return WindowAction::close_find;
        return WindowAction::none;
    }
    switch (press.key) {
        case Key::g:
            return press.shift ? WindowAction::find_previous : WindowAction::find_next;
        case Key::f:
            return press.shift ? WindowAction::none : WindowAction::open_find;
        case Key::p:
            return press.shift ? WindowAction::none : WindowAction::print;
        case Key::w:
        case Key::q:
            return press.shift ? WindowAction::none : WindowAction::close_window;
        case Key::f11:
        case Key::escape:
        case Key::other:
            return WindowAction::none;
    }
    return WindowAction::none;
}

}  // namespace morvik::window_features
