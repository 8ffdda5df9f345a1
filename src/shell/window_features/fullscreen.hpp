#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvik::shell {

// F11: the window goes to full screen, or back. Going there, a short hint
// at the top of the page says that F11 leaves it.
void toggle_fullscreen(GtkWindow* window);

bool is_fullscreen(GtkWindow* window);

// When `view`'s page asks for full screen, a short hint at the top of the
// page in `overlay` says that Esc leaves it.
void connect_fullscreen_hint(WebKitWebView* view, GtkOverlay* overlay);

}  // namespace morvik::shell
