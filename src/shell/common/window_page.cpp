/*
 * Remembers on a window which web view it shows, in a record the window owns. The record listens
 * for the view's destruction, and either of the two may go first.
 */
#include "shell/common/window_page.hpp"

#include <memory>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

struct WindowPage {
    WebKitWebView* view = nullptr;
    gulong destroy_handler = 0;

    WindowPage() = default;
    WindowPage(const WindowPage&) = delete;
    WindowPage& operator=(const WindowPage&) = delete;
    ~WindowPage() {
        // The view is still there, and its handler points at this record, so the handler must go
        // too.
        if (view) g_signal_handler_disconnect(view, destroy_handler);
    }
};

void on_view_destroy(GtkWidget*, gpointer data) {
    auto* page = static_cast<WindowPage*>(data);
    // A null view also tells the destructor that there is nothing left to disconnect.
    page->view = nullptr;
    page->destroy_handler = 0;
}

}  // namespace

void set_window_page(GtkWindow* window, WebKitWebView* view) {
    // Replacing an earlier record destroys it, which disconnects it from its former view.
    auto* page = attach_to(window, std::make_unique<WindowPage>());
    page->view = view;
    page->destroy_handler =
        g_signal_connect(view, "destroy", G_CALLBACK(guarded<on_view_destroy>), page);
}

WebKitWebView* window_page(GtkWindow* window) {
    auto* page = state_of<WindowPage>(window);
    return page ? page->view : nullptr;
}

}  // namespace morvik::shell
