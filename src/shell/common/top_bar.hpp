#pragma once

#include <gtk/gtk.h>

namespace morvik::shell {

// The close button at the end of a bar: an icon, which a screen reader reads
// as "Close". Clicking it does not take the keyboard from where it is.
GtkWidget* close_button();

// Esc, pressed while the keyboard is in `bar` and no modifier is held, does
// what a click on `close` does.
void close_on_escape(GtkWidget* bar, GtkWidget* close);

// Gives `bar` the look of a strip across the top of the page: the theme's
// background and a line under it, so that it reads on any page.
void style_as_top_strip(GtkWidget* bar);

}  // namespace morvik::shell
