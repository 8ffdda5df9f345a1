#pragma once

#include <webkit2/webkit2.h>

namespace morvik::shell {

// Connects the web view's "context-menu": the items that would open a second
// window send their address to the desktop instead (or go), the download
// items download as the user's own request, and nothing opens the inspector.
void connect_context_menu(WebKitWebView* view);

}  // namespace morvik::shell
