#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvik::shell {

// The page's print(): it opens the print dialog only with an activation of
// the user's that nothing else took, and never while a dialog is asked for
// or open. Every other call is dropped, and WebKit's own dialog never opens.
void connect_page_printing(WebKitWebView* view, GtkWindow* window);

// Opens the print dialog for `view`'s page over `window`, soon: the dialog
// runs a loop of its own until it is closed, which must not happen inside
// the key handling that asked for it. Nothing when one is asked for or open
// already.
void print_soon(WebKitWebView* view, GtkWindow* window);

// Closes the print dialog over `window`, if one is open or asked for, so
// that the window can close: while it runs, its loop holds up the window's.
void close_print_dialog(GtkWindow* window);

}  // namespace morvik::shell
