/*
 * Decides from one key press alone whether it asks for a reload.
 */
#include "recovery/reload_shortcuts.hpp"

namespace morvik::recovery {

ReloadKey reload_key(KeyPress press) noexcept {
    if (press.alt || press.super) return ReloadKey::none;
    // Ctrl+F5 matches neither test, so it gives none.
    const bool bare = press.key == KeyPress::Key::f5 && !press.ctrl;
    const bool control = press.key == KeyPress::Key::r && press.ctrl;
    if (!bare && !control) return ReloadKey::none;
    return press.shift ? ReloadKey::reload_bypassing_cache : ReloadKey::reload;
}

}  // namespace morvik::recovery
