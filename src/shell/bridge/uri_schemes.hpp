#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/app/runtime.hpp"

namespace morvik::shell {

// Registers `scheme` ("corva" or "ipc") on `context` with its bridge handler,
// and marks it secure. `window_origin` is the origin of the page the first
// web view of the context loads.
void register_bridge_scheme(Runtime& runtime, WebKitWebContext* context, const char* scheme,
                            const std::string& window_origin);

}  // namespace morvik::shell
