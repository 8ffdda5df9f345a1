#pragma once

#include <string_view>

namespace morvik::window_features {

// A key press as the window sees it: the key, lower-cased, and the modifiers
// held.
struct KeyPress {
    enum class Key {
        f,
        g,
        p,
        r,
        w,
        q,
        f5,
        f11,
        escape,
        arrow_left,
        arrow_right,
        other
    } key = Key::other;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
    // Held down and repeating.
    bool repeat = false;
};

// Where the window sees a press, which says whether the page had it first.
enum class KeyStage {
    // Before WebKit hands the press to the page, which then never sees it.
    before_page,
    // Handed back by WebKit because nothing in the page took it.
    after_page,
    // Reported by Morvik's own listener in the page once no handler of the
    // page prevented it: for keys WebKit keeps for itself (the arrows scroll).
    page_left,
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
    reload,
    reload_bypassing_cache,
    go_back,
    go_forward,
};

// The window's keys, each at its stage: before the page, F5 and Ctrl+R reload
// and Shift+F5 and Ctrl+Shift+R reload past the cache; after the page, Ctrl+F
// finds, Ctrl+G and Shift+Ctrl+G go to the next and the previous match, Esc
// closes the find bar, Ctrl+P prints, Ctrl+W and Ctrl+Q close the window and
// F11 toggles full screen; of what the page left, Alt+Left goes back and
// Alt+Right forward. A key acts with exactly its modifiers, never with Super,
// and once per press (its repeats do nothing). Anything else is the page's.
WindowAction window_action(KeyStage stage, KeyPress press) noexcept;

// What Esc does once the page has left it: it closes the find bar while that
// shows, else it takes the window out of full screen while it is in it.
enum class EscapeAction { none, close_find, leave_fullscreen };
EscapeAction escape_action(bool find_bar_open, bool fullscreen) noexcept;

// The key of a DOM key name ("ArrowLeft"), as the page's listener reports it.
KeyPress::Key key_of_dom_name(std::string_view name) noexcept;

}  // namespace morvik::window_features
