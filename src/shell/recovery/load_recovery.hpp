#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "navigation/local_addresses.hpp"

namespace morvik::shell {

// When the main frame cannot load (no network, server unreachable, a
// certificate that is not trusted, anything WebKit cannot show) or its web
// process keeps crashing, the web view shows Morvik's own page, which names the
// host that failed, retries by itself where that can help and comes back to
// the page once it loads. `address` is the page's configured address, where
// Morvik's page stands when the failing address is not a web address.
// A proxy server that does not answer, or will not reach the server, is named
// on that page: `proxy` is the one the window is given, else the system's.
// Connected after the main frame's record (connect_main_frame).
void connect_load_recovery(WebKitWebView* view, const std::string& address,
                           navigation::LocalAddresses local,
                           std::optional<std::string> proxy = std::nullopt);

// A frame of `view` (the main frame or another) is to go on to `address` in
// the window: its load is watched for WebKit's cancellation, which tells the
// end WebKit gives the web process for a redirect to a file from a crash.
void watch_frame_navigation(WebKitWebView* view, const char* address);

// Stops `view`'s web process, which took more memory than its ceiling; the
// page that says so takes its place.
void stop_web_process_for_memory(WebKitWebView* view);

}  // namespace morvik::shell
