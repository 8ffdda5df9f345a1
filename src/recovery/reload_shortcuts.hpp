#pragma once

namespace morvik::recovery {

// A key press as the reload keys see it: the key, lower-cased, and the
// modifiers held.
struct KeyPress {
    enum class Key { f5, r, other } key = Key::other;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
};

enum class ReloadKey { none, reload, reload_bypassing_cache };

// F5 and Ctrl+R reload; Shift+F5 and Ctrl+Shift+R reload past the cache. Any
// other combination is the page's.
ReloadKey reload_key(KeyPress press) noexcept;

}  // namespace morvik::recovery
