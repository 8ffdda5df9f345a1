#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "navigation/local_addresses.hpp"

namespace morvik::shell {

// When the main frame cannot load (no network, server unreachable, a
// certificate that is not trusted, anything WebKit cannot show) or its web
// process keeps crashing, the web view shows Morvik's own page, which names the
// host that failed, retries by itself where that can help and comes back to
// the page once it loads. `address` is the page's configured address, where
// Morvik's page stands when the failing address is not a web address.
// Connected after the main frame's record (connect_main_frame).
void connect_load_recovery(WebKitWebView* view, const std::string& address,
                           navigation::LocalAddresses local);

}  // namespace morvik::shell
