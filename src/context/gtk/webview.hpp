#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/gtk/runtime.hpp"
#include "context/config.hpp"

namespace morvik::gtk {

// Prepares and creates the web view of `window` from its entry, packs it
// into `box`, registers it and starts loading its page.
std::optional<std::string> create_webview(Runtime& runtime, WindowRecord& window, GtkBox* box,
                                          const context::WindowConfig& entry);

// The label the shell gave `view`, or null for a web view it did not create.
const char* webview_label_of(WebKitWebView* view);

}  // namespace morvik::gtk
