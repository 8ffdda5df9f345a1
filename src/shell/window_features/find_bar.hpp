#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvik::shell {

// The find bar of `view`, placed at the top right of its page:
// a search entry, the match count ("2 of 5", "not found"), previous and
// next, and a close button. Hidden until opened. Esc in the entry closes it;
// Ctrl+G and Shift+Ctrl+G in the entry go to the next and previous match.
void connect_find_bar(WebKitWebView* view);

// Opens the bar (or, when open, selects its text) and puts the cursor in it.
void open_find_bar(WebKitWebView* view);
// Shows the next or the previous match of the text searched for; with no
// text yet, opens the bar.
void find_next(WebKitWebView* view);
void find_previous(WebKitWebView* view);
// Closes the bar and gives the page the keyboard again. False when it was not
// open.
bool close_find_bar(WebKitWebView* view);

// Whether `view`'s find bar shows.
bool find_bar_open(WebKitWebView* view);

}  // namespace morvik::shell
