#pragma once

#include <webkit2/webkit2.h>

namespace morvik::shell {

// F5 and Ctrl+R reload the web view's page, Shift+F5 and Ctrl+Shift+R reload
// it past the cache; every other key reaches the page.
void connect_reload_keys(WebKitWebView* view);

}  // namespace morvik::shell
