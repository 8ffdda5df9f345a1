#pragma once

#include <webkit2/webkit2.h>

#include "shell/app/webview_ref.hpp"

namespace morvik::shell {

// File drops never reach the page. The page still sees a file drag enter and
// move; the drop itself is taken here. Text and link drops pass through.
void connect_file_drops(WebKitWebView* view, WebviewRef* ref);

}  // namespace morvik::shell
