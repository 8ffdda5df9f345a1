/*
 * Wires one web view's handlers for downloads, new-window requests, the context menu and history
 * keys; only downloads also need the window's box.
 */
#include "shell/downloads_and_links.hpp"

#include "shell/downloads/downloads.hpp"
#include "shell/links/context_menu.hpp"
#include "shell/window_features/history_keys.hpp"

namespace morvik::shell {

void connect_downloads_and_links(WebKitWebView* view, GtkBox* window_box) {
    attach_downloads(view, window_box);
    connect_new_window_requests(view);
    connect_context_menu(view);
    connect_history_keys(view);
}

}  // namespace morvik::shell
