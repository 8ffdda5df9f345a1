#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/app/runtime.hpp"

namespace morvik::shell {

// What a desktop window gives the page in it, beyond showing it: the find
// bar, printing, the close and full-screen keys, the notification question
// and the page's notifications on the desktop, spell checking, and the leave
// prompt when the page has unsaved changes. `view` is already in `window`.
void add_window_features(Runtime& runtime, GtkWindow* window, WebKitWebView* view);

}  // namespace morvik::shell
