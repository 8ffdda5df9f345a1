#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/app/runtime.hpp"

namespace morvik::shell {

// What a web view's signal handlers need: the runtime and the web view's
// label. GLib frees it with the web view.
struct WebviewRef {
    Runtime* runtime;
    std::string label;

    // Main thread: the web view's record, or null once it is unregistered.
    WebviewRecord* record() const;
};

// Gives `view` its label, which the scheme and message adapters read back.
void set_webview_label(WebKitWebView* view, const std::string& label);

// The label the shell gave `view`, or null for a web view it did not create.
const char* webview_label_of(WebKitWebView* view);

}  // namespace morvik::shell
