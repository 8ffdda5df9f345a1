#pragma once

#include <webkit2/webkit2.h>

// Differences between WebKitGTK versions live here.

namespace morvik::shell {

// Pages get WebKit's own scroll bars, not the GTK theme's. Deprecated, and a
// no-op, since WebKitGTK 2.46; kept so that older versions behave alike.
inline void use_webkit_scrollbars(WebKitWebContext* context) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    webkit_web_context_set_use_system_appearance_for_scrollbars(context, FALSE);
#pragma GCC diagnostic pop
}

}  // namespace morvik::shell
