#pragma once

#include <gtk/gtk.h>

namespace morvik::shell {

// The window's content: `content` (the box that holds the web view) filling an
// overlay, over whose top the bars (the notification question, the find bar)
// are shown one under the other, so that the page keeps the whole window and
// never moves when a bar comes or goes.
GtkWidget* page_overlay(GtkWidget* content);

// The overlay that holds `inside`, or null.
GtkOverlay* overlay_of(GtkWidget* inside);

// Adds `bar` under the bars already there, at the top of the page of
// `inside`; its horizontal alignment says where it stands across. False when
// `inside` is in no page overlay.
bool add_top_bar(GtkWidget* inside, GtkWidget* bar);

// Styles `widget` alone (not its children) with the CSS text `css`.
void style_with(GtkWidget* widget, const char* css);

// Gives `panel` the look of a panel hanging from the top of the page: the
// theme's background, a border and a shadow, so that it reads on any page.
void style_as_hanging_panel(GtkWidget* panel);

}  // namespace morvik::shell
