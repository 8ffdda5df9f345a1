#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvik::shell {

// Answers every permission request of `view`'s page. Only notifications are
// ever asked for: a bar across the top of the page says
// "<host> wants to show notifications" with Allow and Block, and the answer
// is remembered for the page's origin. Nothing is granted until the user
// clicks Allow; while the bar is up, further requests wait for the same
// answer, so a page cannot pile bars up. Location, camera, microphone and
// everything else are refused without a prompt.
void connect_permission_bar(WebKitWebView* view);

}  // namespace morvik::shell
