/*
 * Connects desktop features to a window and the page in it. The view is recorded as the window's
 * page first, since the close guard looks the page up there whenever a close is asked for.
 */
#include "shell/window_features.hpp"

#include "shell/common/page_overlay.hpp"
#include "shell/common/window_page.hpp"
#include "shell/permissions/notifications.hpp"
#include "shell/permissions/permission_bar.hpp"
#include "shell/window_features/close_guard.hpp"
#include "shell/window_features/find_bar.hpp"
#include "shell/window_features/fullscreen.hpp"
#include "shell/window_features/spelling.hpp"
#include "shell/window_features/window_keys.hpp"

namespace morvik::shell {

void add_window_features(Runtime& runtime, GtkWindow* window, WebKitWebView* view) {
    set_window_page(window, view);
    connect_notifications(view, window);
    // Without an overlay these three are skipped, and the window still gets the rest.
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
