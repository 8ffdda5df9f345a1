#pragma once

#include <gtk/gtk.h>

namespace morvik::shell {

// The window's own keys: find (Ctrl+F, Ctrl+G, Shift+Ctrl+G, Esc), print
// (Ctrl+P), close (Ctrl+W, Ctrl+Q: as the close button does) and full screen
// (F11). They act only on what the page leaves: WebKit hands the window a key
// press again only when the page's handlers did not take it, so a page that
// handles one of these keys itself keeps it.
void connect_window_keys(GtkWindow* window);

}  // namespace morvik::shell
