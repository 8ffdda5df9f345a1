#pragma once

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <string>

#include "app/gtk/runtime.hpp"

namespace morvik::gtk {

// Registers `scheme` ("corva" or "ipc") on `context` with its bridge handler,
// and marks it secure. `window_origin` is the origin of the page the first
// web view of the context loads.
void register_bridge_scheme(Runtime& runtime, WebKitWebContext* context, const char* scheme,
                            const std::string& window_origin);

// One value posted to the "ipc" script message handler of `webview_label`.
void handle_script_message(Runtime& runtime, const std::string& webview_label, JSCValue* value);

}  // namespace morvik::gtk
