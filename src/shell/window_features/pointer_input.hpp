#pragma once

#include <webkit2/webkit2.h>

#include "shell/app/webview_ref.hpp"

namespace morvik::shell {

// The back and forward buttons (8 and 9) reach the page as synthetic mouse
// events; WebKit would otherwise navigate on its own.
void connect_pointer_input(WebKitWebView* view, WebviewRef* ref);

// Undecorated, resizable windows get edges that start the window manager's
// resize. With decorations (the main window) the handler does nothing.
void connect_resize_edges(WebKitWebView* view);

}  // namespace morvik::shell
