#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/app/runtime.hpp"

namespace morvik::shell {

// What a web view's signal handlers need: the runtime and the web view's
// label, the one place the label is kept beside the runtime's key. Attached to
// the web view (attach_to), GLib frees it with the view.
struct WebviewRef {
    Runtime* runtime;
    std::string label;

    // Main thread only: the web view's record, empty once it is unregistered.
    MainThreadRef<WebviewRecord> record() const;
};

// The label the shell gave `view`, or null for a web view it did not create.
const char* webview_label_of(WebKitWebView* view);

}  // namespace morvik::shell
