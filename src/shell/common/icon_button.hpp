#pragma once

#include <gtk/gtk.h>

namespace morvik::shell {

// A button that shows only `icon`, with `name` as its tooltip and as what a
// screen reader says of it.
GtkWidget* icon_button(const char* icon, const char* name);

// The flat close icon at the end of a row that puts the row away, named
// "Dismiss".
GtkWidget* dismiss_button();

}  // namespace morvik::shell
