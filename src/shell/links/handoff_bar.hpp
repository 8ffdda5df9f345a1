#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>

namespace morvik::shell {

// Adds to the top of `view`'s page the bar that asks before an address goes
// to a desktop program the user may not expect: "Open this link with
// <program>?" with the address, Cancel (the default) and Open. Its answers
// take no click for a moment after it comes up; nothing starts until Open.
void connect_handoff_bar(WebKitWebView* view);

// Asks about sending `uri` to `program`. A question already up is replaced
// (each takes an activation of its own). False when `view` has no bar.
bool ask_handoff(WebKitWebView* view, GAppInfo* program, const std::string& uri);

}  // namespace morvik::shell
