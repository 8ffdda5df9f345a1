/*
 * Makes a question's buttons insensitive and lets one timer restore them.
 */
#include "shell/common/held_answers.hpp"

namespace morvik::shell {

void HeldAnswers::hold(std::initializer_list<GtkWidget*> buttons, std::chrono::milliseconds delay) {
    buttons_.assign(buttons);
    for (GtkWidget* button : buttons_) gtk_widget_set_sensitive(button, FALSE);
    // The buttons are held as bare pointers: they must outlive the wait, unless stop() comes
    // first.
    timeout_.start(delay, [this] {
        for (GtkWidget* button : buttons_) gtk_widget_set_sensitive(button, TRUE);
    });
}

void HeldAnswers::stop() {
    timeout_.stop();
}

}  // namespace morvik::shell
