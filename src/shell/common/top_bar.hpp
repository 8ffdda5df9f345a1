#pragma once

#include <gtk/gtk.h>

#include <initializer_list>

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

// Adds `bar` at the top of the page of `inside`, hidden until shown, its
// children ready to show with it; Esc in it clicks `close`. False when
// `inside` is in no page overlay.
bool add_closable_top_bar(GtkWidget* inside, GtkWidget* bar, GtkWidget* close);

// A question across the top of the page: `texts` filling it, then
// `answers` and a close button, in the order they show, so that Tab and a
// screen reader meet them as the eye does.
struct QuestionBar {
    GtkWidget* bar = nullptr;
    GtkWidget* close = nullptr;
    // Whether `inside` was in a page overlay to hold it.
    bool placed = false;
};
QuestionBar add_question_bar(GtkWidget* inside, GtkWidget* texts,
                             std::initializer_list<GtkWidget*> answers);

}  // namespace morvik::shell
