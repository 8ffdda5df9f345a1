#pragma once

#include <webkit2/webkit2.h>

namespace morvik::shell {

// Alt+Left and Alt+Right go back and forward, unless the page handles the
// key itself. Only the page knows whether it did (preventDefault), and WebKit
// takes every arrow key it leaves for scrolling, so a listener in a script
// world of Morvik's own, which the page can neither see nor reach, reports
// the presses the page left alone.
void connect_history_keys(WebKitWebView* view);

}  // namespace morvik::shell
