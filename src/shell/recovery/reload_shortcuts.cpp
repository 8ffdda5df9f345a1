/*
 * Turns reload key presses on a web view into WebKit reloads. The handler reduces the GDK event to
 * a plain KeyPress, lets recovery::reload_key choose, and acts on the answer. It keeps no state;
 * returning TRUE ends the event's handling, FALSE passes it on.
 */
#include "shell/recovery/reload_shortcuts.hpp"

#include "recovery/reload_shortcuts.hpp"
#include "shell/common/c_callback.hpp"

namespace morvik::shell {
namespace {

recovery::KeyPress key_press_of(const GdkEventKey* event) {
    using Key = recovery::KeyPress::Key;
    // Shift or Caps Lock makes the r key arrive as GDK_KEY_R; without lowering it, Ctrl+Shift+R
    // would come out as Key::other.
    const guint keyval = gdk_keyval_to_lower(event->keyval);
    const guint state = event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    return {
        .key = keyval == GDK_KEY_F5  ? Key::f5
               : keyval == GDK_KEY_r ? Key::r
                                     : Key::other,
        .ctrl = (state & GDK_CONTROL_MASK) != 0,
        .shift = (state & GDK_SHIFT_MASK) != 0,
        .alt = (state & GDK_MOD1_MASK) != 0,
        .super = (state & (GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK)) != 0,
    };
}

// Runs before WebKit's own handler, so a reload key never reaches the page
// and every other key does.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
    auto* view = WEBKIT_WEB_VIEW(widget);
    switch (recovery::reload_key(key_press_of(event))) {
        case recovery::ReloadKey::none:
            return FALSE;
        case recovery::ReloadKey::reload:
            webkit_web_view_reload(view);
            return TRUE;
        case recovery::ReloadKey::reload_bypassing_cache:
            webkit_web_view_reload_bypass_cache(view);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

void connect_reload_keys(WebKitWebView* view) {
    g_signal_connect(view, "key-press-event", G_CALLBACK(guarded<on_key_press>), nullptr);
}

}  // namespace morvik::shell
