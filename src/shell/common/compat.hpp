#pragma once

#include <webkit2/webkit2.h>

#include <string>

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

// The label WebKit gives one of its own context-menu items, mnemonic and
// translation included. Only the GtkAction behind a stock item carries it,
// and GtkAction is deprecated with no successor for this.
inline std::string stock_item_label(WebKitContextMenuItem* item) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GtkAction* action = webkit_context_menu_item_get_action(item);
    const char* label = action ? gtk_action_get_label(action) : nullptr;
#pragma GCC diagnostic pop
    return label ? label : "";
}

}  // namespace morvik::shell
