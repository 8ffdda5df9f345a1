#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvik::shell {

// The web view that shows `window`'s page, for what the window does to it
// (keys, closing). Forgotten when the web view is destroyed: after the page
// calls window.close() the window has none.
void set_window_page(GtkWindow* window, WebKitWebView* view);

// The window's web view, or null once it is gone.
WebKitWebView* window_page(GtkWindow* window);

}  // namespace morvik::shell
