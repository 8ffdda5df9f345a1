#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvik::shell {

// F11: the window goes to full screen, or back. Going there, a short hint
// at the top of the page says that F11 leaves it; back, the page is kept out
// of full screen as when the user takes it out.
void toggle_fullscreen(GtkWindow* window);

// The user took `view` out of full screen: its page cannot ask to go back
// until the user's next press meant for it, so neither the key that took it
// out nor the page's own timers bring it back.
void keep_page_out_of_fullscreen(WebKitWebView* view);

bool is_fullscreen(GtkWindow* window);

// When `view`'s page goes full screen, a short hint at the top of the page
// in `overlay` says that Esc leaves it. Once the page leaves full screen, it
// is kept out until the user's next press.
void connect_fullscreen_hint(WebKitWebView* view, GtkOverlay* overlay);

}  // namespace morvik::shell
