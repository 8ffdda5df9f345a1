#include "shell/window_features/window_keys.hpp"

#include "shell/common/c_callback.hpp"
#include "shell/common/window_page.hpp"
#include "shell/window_features/find_bar.hpp"
#include "shell/window_features/fullscreen.hpp"
#include "shell/window_features/print_dialog.hpp"
#include "window_features/window_keys.hpp"

namespace morvik::shell {

window_features::KeyPress key_press_of(const GdkEventKey* event) {
    using Key = window_features::KeyPress::Key;
    const guint keyval = gdk_keyval_to_lower(event->keyval);
    const guint state = event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    Key key = Key::other;
    switch (keyval) {
        case GDK_KEY_f:
            key = Key::f;
            break;
        case GDK_KEY_g:
            key = Key::g;
            break;
        case GDK_KEY_p:
            key = Key::p;
            break;
        case GDK_KEY_w:
            key = Key::w;
            break;
        case GDK_KEY_q:
            key = Key::q;
            break;
        case GDK_KEY_F11:
            key = Key::f11;
            break;
        case GDK_KEY_Escape:
            key = Key::escape;
            break;
        default:
            break;
    }
    return {
        .key = key,
        .ctrl = (state & GDK_CONTROL_MASK) != 0,
        .shift = (state & GDK_SHIFT_MASK) != 0,
        .alt = (state & GDK_MOD1_MASK) != 0,
        .super = (state & (GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK)) != 0,
    };
}

namespace {

// Connected after GTK's own handling: it runs only for a key that nothing
// before it took, neither the page nor a bar's own widgets.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
    auto* window = GTK_WINDOW(widget);
    WebKitWebView* view = window_page(window);
    using window_features::WindowAction;
    switch (window_features::window_action(key_press_of(event))) {
        case WindowAction::none:
            return FALSE;
        case WindowAction::close_window:
            gtk_window_close(window);
            return TRUE;
        case WindowAction::toggle_fullscreen:
            toggle_fullscreen(window);
            return TRUE;
        case WindowAction::open_find:
            if (!view) return FALSE;
            open_find_bar(view);
            return TRUE;
        case WindowAction::find_next:
            if (!view) return FALSE;
            find_next(view);
            return TRUE;
        case WindowAction::find_previous:
            if (!view) return FALSE;
            find_previous(view);
            return TRUE;
        case WindowAction::close_find:
            return view && close_find_bar(view);
        case WindowAction::print:
            if (!view) return FALSE;
            print_soon(view, window);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

void connect_window_keys(GtkWindow* window) {
    g_signal_connect_after(window, "key-press-event", G_CALLBACK(guarded<on_key_press>), nullptr);
}

}  // namespace morvik::shell
