#pragma once

#include <jsc/jsc.h>

#include <string>

#include "shell/app/runtime.hpp"

namespace morvik::shell {

// One value posted to the "ipc" script message handler of `webview_label`:
// the message carrier's call, answered with a reply script.
void handle_script_message(Runtime& runtime, const std::string& webview_label, JSCValue* value);

}  // namespace morvik::shell
