#pragma once

#include <webkit2/webkit2.h>

#include "navigation/local_addresses.hpp"
#include "navigation/main_frame.hpp"

namespace morvik::shell {

// Keeps the record of `view`'s main frame from its navigation decisions,
// commits and web-process ends. To be connected before any other handler of
// the view's load events, so that those read the record as it stands after
// the event.
void connect_main_frame(WebKitWebView* view, navigation::LocalAddresses local);

// Uses or ignores a navigation that stays in the window, by the record: a
// remote page, or one of Morvik's own, never goes to a local address.
void decide_in_window_navigation(WebKitWebView* view, WebKitPolicyDecision* decision);

// The record of `view`'s main frame; null for a view that has none.
navigation::MainFrame* main_frame_of(WebKitWebView* view);

// Whether calls may be taken for a local page's: only inside a local page
// that committed in the main frame. No record, no local page.
inline bool in_local_document(const navigation::MainFrame* frame) {
    return frame && frame->document() == navigation::MainFrame::Document::local_page;
}

}  // namespace morvik::shell
