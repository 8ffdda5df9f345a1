#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "shell/common/event_loop.hpp"

namespace morvik::shell {

// What the close guard asks of the window's downloads: whether one still
// runs, and to cancel every one that does.
struct CloseDownloads {
    std::function<bool()> running;
    std::function<void()> cancel;
};

// Lets `view`'s page have its say when `window` is asked to close: its
// beforeunload handler runs, and when it asks, the leave prompt asks the user
// (Leave or Stay). A page that does not answer within a moment does not keep
// the window. Before that, a download that still runs is put to the user
// (Stay, or cancel it and close).
void connect_close_guard(GtkWindow* window, WebKitWebView* view, EventLoop& loop,
                         CloseDownloads downloads);

// The window was asked to close: `leave` runs on the loop once the page lets
// it go (at once when the window has no page any more), and never when the
// user chooses to stay.
void close_when_page_lets(GtkWindow* window, std::function<void()> leave);

}  // namespace morvik::shell
