#pragma once

#include <webkit2/webkit2.h>

#include "shell/app/runtime.hpp"

namespace morvik::shell {

// Main thread, before the web view's first load: compositing off where the
// start-up check found no hardware GL, WebKit's default where it found some
// and for a web view that WebDriver drives.
// While the check still runs, the default stays and its answer is given to
// every web view when it comes.
void apply_compositing(Runtime& runtime, WebKitWebView* view);

}  // namespace morvik::shell
