#pragma once

#include <webkit2/webkit2.h>

#include "window_features/window_keys.hpp"

namespace morvik::shell {

// The window's keys (window_features/window_keys.hpp holds them all), seen
// where each belongs. After the page, on the window: find, print, close (as
// the close button does) and full screen act only on what the page leaves,
// since WebKit hands the window a press again only when the page's handlers
// did not take it.
void connect_window_keys(GtkWindow* window);

// Before the page, on the web view: the reload keys, which never reach the
// page. And Alt+Left and Alt+Right, unless the page handles them: only the
// page knows whether it did (preventDefault), and WebKit keeps every arrow
// key it leaves for scrolling, so a listener in a script world of Morvik's
// own, which the page can neither see nor reach, reports the presses the
// page left alone.
void connect_webview_keys(WebKitWebView* view);

// A key press as the window's keys read it.
window_features::KeyPress key_press_of(const GdkEventKey* event);

}  // namespace morvik::shell
