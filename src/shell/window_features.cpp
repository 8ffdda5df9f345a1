/*
 * Sets up what a window offers its page by calling one connect function after another. The view is
 * recorded as the window's page first; the key handler connected later looks it up there.
 */
#include "shell/window_features.hpp"

#include "shell/close_guard.hpp"
#include "shell/find_bar.hpp"
#include "shell/fullscreen.hpp"
#include "shell/notifications.hpp"
#include "shell/page_overlay.hpp"
#include "shell/permission_bar.hpp"
#include "shell/spell_checking.hpp"
#include "shell/window_keys.hpp"
#include "shell/window_page.hpp"

namespace morvik::shell {

void add_window_features(Runtime& runtime, GtkWindow* window, WebKitWebView* view) {
    set_window_page(window, view);
    connect_notifications(view, window);
    // Without an overlay, these three are left out.
    if (GtkOverlay* overlay = overlay_of(GTK_WIDGET(view))) {
        connect_permission_bar(view);
        connect_find_bar(view);
        connect_fullscreen_hint(view, overlay);
    }
    connect_close_guard(window, view, runtime.loop);
    connect_window_keys(window);
    check_spelling_once_typing(view);
}

}  // namespace morvik::shell
