#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvik::shell {

// Opens the print dialog for `view`'s page over `window`, soon: the dialog
// runs a loop of its own until it is closed, which must not happen inside
// the key handling that asked for it.
void print_soon(WebKitWebView* view, GtkWindow* window);

}  // namespace morvik::shell
