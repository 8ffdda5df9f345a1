#pragma once

#include <gtk/gtk.h>

#include "window_features/window_keys.hpp"

namespace morvik::shell {

// The window's own keys: find (Ctrl+F, Ctrl+G, Shift+Ctrl+G, Esc), print
// (Ctrl+P), close (Ctrl+W, Ctrl+Q: as the close button does) and full screen
// (F11). They act only on what the page leaves: WebKit hands the window a key
// press again only when the page's handlers did not take it, so a page that
// handles one of these keys itself keeps it.
void connect_window_keys(GtkWindow* window);

// A key press as the window's keys read it.
window_features::KeyPress key_press_of(const GdkEventKey* event);

}  // namespace morvik::shell
