#pragma once

namespace morvik::window_features {

// A key press as the window sees it once the page has let it go: the key,
// lower-cased, and the modifiers held.
struct KeyPress {
    enum class Key { f, g, p, w, q, f11, escape, other } key = Key::other;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
};

enum class WindowAction {
    none,
    open_find,
    find_next,
    find_previous,
    close_find,
    print,
    close_window,
    toggle_fullscreen,
};

// Ctrl+F finds, Ctrl+G and Shift+Ctrl+G go to the next and the previous
// match, Esc closes the find bar, Ctrl+P prints, Ctrl+W and Ctrl+Q close the
// window, F11 toggles full screen. Any other combination does nothing.
WindowAction window_action(KeyPress press) noexcept;

}  // namespace morvik::window_features
