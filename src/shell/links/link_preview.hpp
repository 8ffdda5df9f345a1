#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvik::shell {

// While the pointer is over a link of `view`'s page, its address shows in a
// small panel in `overlay` at the bottom left of the web view (above the
// bars at the foot of the window, which it never covers); it goes when the
// pointer leaves the link or the page.
void connect_link_preview(WebKitWebView* view, GtkOverlay* overlay);

}  // namespace morvik::shell
