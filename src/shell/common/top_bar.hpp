#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <initializer_list>
#include <vector>

#include "shell/common/timeout.hpp"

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
// children ready to show with it; Esc in it clicks `close`.
void add_closable_top_bar(GtkWidget* inside, GtkWidget* bar, GtkWidget* close);

// A question across the top of the page: `texts` filling it, then
// `answers` and a close button, in the order they show, so that Tab and a
// screen reader meet them as the eye does.
struct QuestionBar {
    GtkWidget* bar = nullptr;
    GtkWidget* close = nullptr;
};
QuestionBar add_question_bar(GtkWidget* inside, GtkWidget* texts,
                             std::initializer_list<GtkWidget*> answers);

// Answers that take no click for a moment after their question comes up:
// the page chooses when that is, so it could bring them under a click meant
// for the page (the second click of a double click). Main thread only.
class HeldAnswers {
  public:
    // `buttons` take clicks again once `delay` has passed; a hold still
    // running starts over.
    void hold(std::initializer_list<GtkWidget*> buttons, std::chrono::milliseconds delay);
    // Ends a running hold, leaving the buttons as they are.
    void stop();

  private:
    std::vector<GtkWidget*> buttons_;
    Timeout timeout_;
};

}  // namespace morvik::shell
