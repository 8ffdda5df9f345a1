#pragma once

#include <webkit2/webkit2.h>

namespace morvik::shell {

// Keeps `view`'s record of the user's activations from the real input it
// gets: presses of mouse buttons, and of keys that are not a modifier alone
// or Esc. Connected before WebKit's own handling, so that the record has the
// activation by the time the page reacts to it.
void connect_user_activation(WebKitWebView* view);

// Takes `view`'s activation for one thing the page sets off: true once per
// activation, and never for a view without the record.
bool consume_user_activation(WebKitWebView* view);

}  // namespace morvik::shell
