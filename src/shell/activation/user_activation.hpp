#pragma once

#include <webkit2/webkit2.h>

#include "activation/user_activation.hpp"

namespace morvik::shell {

// What an input event of the web view is, as far as activation cares.
activation::Input input_of(const GdkEvent* event);

// Gives `view` Morvik's own record of the user's activation, fed by the
// mouse buttons, touches and keys the web view receives before WebKit does.
void connect_user_activation(WebKitWebView* view);

// `view`'s record, or null when it has none (then nothing counts as the
// user's activation).
activation::UserActivation* user_activation_of(WebKitWebView* view);

// Uses up `view`'s live activation; false when there was none.
bool consume_user_activation(WebKitWebView* view);

// Drops `view`'s activation: Morvik acted on the input itself.
void withdraw_user_activation(WebKitWebView* view);

}  // namespace morvik::shell
