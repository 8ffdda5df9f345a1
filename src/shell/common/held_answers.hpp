#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <initializer_list>
#include <vector>

#include "shell/common/timeout.hpp"

namespace morvik::shell {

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
