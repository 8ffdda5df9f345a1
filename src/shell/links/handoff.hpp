#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "links/handoff.hpp"

namespace morvik::shell {

// Answers the navigations that leave the web view: one to an address another
// program takes (after the user's activation, which it uses up; a program
// other than the browser, mail or telephone is asked about first), and one
// Morvik ignores so that the page stays. Returns whether it answered the
// decision; navigation decisions only.
bool take_leaving_navigation(WebKitWebView* view, WebKitPolicyDecision* decision,
                             WebKitPolicyDecisionType type);

// Connects the web view's "create": Morvik opens no second window. A new
// window the user asked for sends its address to the desktop's browser (or
// the scheme's program); window.open still returns null to the page.
void connect_new_window_requests(WebKitWebView* view);

// Carries out a hand-off decision for `uri`: the desktop's program gets it,
// the hand-off bar asks first, or the window's notice bar says that none
// does (or why the desktop failed).
void carry_out(WebKitWebView* view, links::Handoff handoff, const std::string& uri);

}  // namespace morvik::shell
