#pragma once

#include <gtk/gtk.h>

namespace morvik::shell {

// The window's content: a column of bars at the top (the notification
// question, the find bar) above `content` (the box that holds the web view
// and the download bar), in an overlay that holds what floats over the page
// (the full-screen hint, the link preview). A bar that shows pushes the page
// down by its height, so that nothing of the page hides under it.
GtkWidget* page_overlay(GtkWidget* content);

// The overlay that holds `inside`, or null.
GtkOverlay* overlay_of(GtkWidget* inside);

// Adds `bar` under the bars already there, at the top of the page of
// `inside`, as wide as the window; the bar goes when `inside` does. False
// when `inside` is in no page overlay.
bool add_top_bar(GtkWidget* inside, GtkWidget* bar);

// Styles `widget` alone (not its children) with the CSS text `css`.
void style_with(GtkWidget* widget, const char* css);

}  // namespace morvik::shell
