#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "notices/notice_list.hpp"
#include "shell/common/window_strip.hpp"

namespace morvik::shell {

// The strip at the foot of a window that says what the window could not do
// for the page (an address no program opens, a program the desktop could not
// start), one row each with its Dismiss button. The page can raise them by
// the hundred: the same text folds into one row with a count, and only a few
// rows show, the rest counted in one more, so the strip never grows the
// window. It is hidden while it has no rows; the web view keeps the rest of
// the window. Main thread only.
class NoticeBar {
  public:
    // Packs the bar at the end of the window's box, below the web view and
    // whatever is packed at the end after it.
    explicit NoticeBar(GtkBox* window_box);
    NoticeBar(const NoticeBar&) = delete;
    NoticeBar& operator=(const NoticeBar&) = delete;

    // A new row at the bottom with `text` and a Dismiss button, or one more
    // count on the row that says it already.
    void add(const std::string& text);
    // Takes away the row that says `text`, if one does.
    void withdraw(const std::string& text);

  private:
    static void on_dismiss(GtkButton* button, gpointer self);
    // Shows the rows as `notices_` holds them.
    void show_rows();

    WindowStrip bar_;
    GtkWidget* list_ = nullptr;
    notices::NoticeList notices_;
};

// Gives `view` its window's notice bar, at the end of `window_box`.
void attach_notice_bar(WebKitWebView* view, GtkBox* window_box);

// Shows `text` in the notice bar of `view`'s window; nothing for a web view
// without one.
void show_notice(WebKitWebView* view, const std::string& text);

// Takes `text` back from the notice bar of `view`'s window.
void withdraw_notice(WebKitWebView* view, const std::string& text);

}  // namespace morvik::shell
