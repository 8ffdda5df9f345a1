#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/links/handoff.hpp"

namespace morvik::shell {

// Everything a web view's page can set off that reaches beyond it: downloads
// with their bar at the end of `window_box`, addresses for other programs
// (new windows, schemes the web view cannot show), the context menu's items
// for them, and the history keys. The navigation decisions among them are
// take_leaving_navigation's.
void connect_downloads_and_links(WebKitWebView* view, GtkBox* window_box);

}  // namespace morvik::shell
