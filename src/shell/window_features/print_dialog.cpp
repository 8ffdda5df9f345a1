#include "shell/window_features/print_dialog.hpp"

#include <memory>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

struct PrintJob {
    GObjectPtr<WebKitWebView> view;
    GObjectPtr<GtkWindow> window;
};

gboolean run_print_dialog(gpointer data) {
    auto& job = *static_cast<PrintJob*>(data);
    GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(job.view.get()));
    webkit_print_operation_run_dialog(operation.get(), job.window.get());
    return G_SOURCE_REMOVE;
}

}  // namespace

void print_soon(WebKitWebView* view, GtkWindow* window) {
    auto job = std::make_unique<PrintJob>(
        PrintJob{GObjectPtr<WebKitWebView>::retain(view), GObjectPtr<GtkWindow>::retain(window)});
    g_idle_add_full(G_PRIORITY_DEFAULT, guarded<run_print_dialog>, job.release(),
                    [](gpointer p) { std::unique_ptr<PrintJob> owned(static_cast<PrintJob*>(p)); });
}

}  // namespace morvik::shell
