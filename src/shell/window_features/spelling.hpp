#pragma once

#include <webkit2/webkit2.h>

namespace morvik::shell {

// Spelling is checked in the page's text fields in the languages of the
// user's locale, with suggestions in the context menu. WebKit loads a
// language's dictionary as soon as it is named, so the languages are named
// when a text field of `view` first takes the keyboard, and a page that is
// only looked at never loads one.
void check_spelling_once_typing(WebKitWebView* view);

}  // namespace morvik::shell
