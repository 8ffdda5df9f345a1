#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace morvik::shell {

// When the main frame cannot load (no network, server unreachable, a
// certificate that is not trusted) or its web process keeps crashing, the web
// view shows Morvik's own page for the failing address, retries by itself and
// comes back to the page once it loads. `address` is the page's configured
// address; its host is the one the pages name.
void connect_load_recovery(WebKitWebView* view, const std::string& address);

}  // namespace morvik::shell
