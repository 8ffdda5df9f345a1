#include "shell/window_features/print_dialog.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shell/activation/user_activation.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/window_page.hpp"
#include "shell/window_features/window_keys.hpp"
#include "window_features/print_name.hpp"
#include "window_features/window_keys.hpp"

namespace morvik::shell {
namespace {

// How often the dialog is looked for once WebKit has been asked to run it.
constexpr guint find_every_ms = 20;

// One web view's printing: at most one dialog at a time.
struct Printing {
    GtkWindow* window = nullptr;
    // A dialog is asked for or open.
    bool busy = false;
    // The window is closing: the dialog goes as soon as it is found.
    bool closing = false;
    // WebKit's dialog, once found among the windows.
    GtkWidget* dialog = nullptr;
    guint finder = 0;

    Printing() = default;
    Printing(const Printing&) = delete;
    Printing& operator=(const Printing&) = delete;
    ~Printing() {
        if (finder) g_source_remove(finder);
    }
};

Printing& printing_of(WebKitWebView* view, GtkWindow* window) {
    auto* p = state_of<Printing>(view);
    if (!p) p = attach_to(view, std::make_unique<Printing>());
    p->window = window;
    return *p;
}

struct PrintJob {
    GObjectPtr<WebKitWebView> view;
    GObjectPtr<GtkWindow> window;
};

void dismiss(Printing& p) {
    if (p.dialog) gtk_dialog_response(GTK_DIALOG(p.dialog), GTK_RESPONSE_CANCEL);
}

// Ctrl+Q and Ctrl+W close the window from the dialog too, as they would
// from the window.
gboolean on_dialog_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& p = *static_cast<Printing*>(data);
    if (window_features::window_action(window_features::KeyStage::after_page,
                                       key_press_of(event)) !=
        window_features::WindowAction::close_window)
        return FALSE;
    gtk_window_close(p.window);
    return TRUE;
}

void on_dialog_destroy(GtkWidget*, gpointer data) {
    static_cast<Printing*>(data)->dialog = nullptr;
}

bool is_print_dialog_over(GtkWindow* candidate, GtkWindow* window) {
    const GType type = g_type_from_name("GtkPrintUnixDialog");
    return type && g_type_is_a(G_OBJECT_TYPE(candidate), type) &&
           gtk_window_get_transient_for(candidate) == window;
}

// WebKit runs its dialog modal, which would hold back every event of the
// window, its close request among them. Once found, the dialog lets the
// window have them: the window can be closed, and its close takes the dialog
// down first.
gboolean find_dialog(gpointer data) {
    auto& p = *static_cast<Printing*>(data);
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item && !p.dialog; item = item->next) {
        auto* candidate = GTK_WINDOW(item->data);
        if (!is_print_dialog_over(candidate, p.window)) continue;
        p.dialog = GTK_WIDGET(candidate);
        gtk_window_set_modal(candidate, FALSE);
        g_signal_connect(candidate, "key-press-event", G_CALLBACK(guarded<on_dialog_key>), &p);
        g_signal_connect(candidate, "destroy", G_CALLBACK(guarded<on_dialog_destroy>), &p);
    }
    g_list_free(toplevels);
    if (!p.dialog) return G_SOURCE_CONTINUE;
    p.finder = 0;
    if (p.closing) dismiss(p);
    return G_SOURCE_REMOVE;
}

// What the dialog starts from: Print to File offers the page's title as the
// file's name, in the user's documents folder (downloads' when there is none),
// rather than GTK's "output.pdf" in whatever folder Morvik was started from.
GObjectPtr<GtkPrintSettings> print_settings_for(WebKitWebView* view) {
    GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
    const char* title = webkit_web_view_get_title(view);
    const std::string name = window_features::print_file_name(title ? title : "");
    if (name.empty()) return settings;
    const auto configured = [](GUserDirectory which) -> std::optional<std::filesystem::path> {
        const char* folder = g_get_user_special_dir(which);
        if (folder && *folder) return folder;
        return std::nullopt;
    };
    const auto folder =
        window_features::print_folder(configured(G_USER_DIRECTORY_DOCUMENTS),
                                      configured(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir());
    const std::string path = (folder / name).string();
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) return settings;
    // The file printer reads the address only from the settings the dialog
    // is given before it runs.
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    return settings;
}

gboolean run_print_dialog(gpointer data) {
    auto& job = *static_cast<PrintJob*>(data);
    auto& p = printing_of(job.view.get(), job.window.get());
    if (p.closing) {
        p.busy = p.closing = false;
        return G_SOURCE_REMOVE;
    }
    p.finder = g_timeout_add(find_every_ms, guarded<find_dialog>, &p);
    GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(job.view.get()));
    webkit_print_operation_set_print_settings(operation.get(),
                                              print_settings_for(job.view.get()).get());
    webkit_print_operation_run_dialog(operation.get(), job.window.get());
    if (p.finder) g_source_remove(std::exchange(p.finder, 0));
    if (p.dialog) {
        g_signal_handlers_disconnect_by_data(p.dialog, &p);
        p.dialog = nullptr;
    }
    p.busy = p.closing = false;
    return G_SOURCE_REMOVE;
}

gboolean on_page_print(WebKitWebView* view, WebKitPrintOperation*, gpointer data) {
    auto* window = static_cast<GtkWindow*>(data);
    // The activation is used up even while a dialog is open: one activation,
    // one try.
    if (consume_user_activation(view)) print_soon(view, window);
    return TRUE;
}

}  // namespace

void connect_page_printing(WebKitWebView* view, GtkWindow* window) {
    printing_of(view, window);
    g_signal_connect(view, "print", G_CALLBACK(guarded<on_page_print>), window);
}

void print_soon(WebKitWebView* view, GtkWindow* window) {
    auto& p = printing_of(view, window);
    if (p.busy || p.closing) return;
    p.busy = true;
    auto job = std::make_unique<PrintJob>(
        PrintJob{GObjectPtr<WebKitWebView>::retain(view), GObjectPtr<GtkWindow>::retain(window)});
    g_idle_add_full(G_PRIORITY_DEFAULT, guarded<run_print_dialog>, job.release(), [](gpointer raw) {
        std::unique_ptr<PrintJob> owned(static_cast<PrintJob*>(raw));
    });
}

void close_print_dialog(GtkWindow* window) {
    WebKitWebView* view = window_page(window);
    if (!view) return;
    auto* p = state_of<Printing>(view);
    if (!p || !p->busy) return;
    p->closing = true;
    dismiss(*p);
}

}  // namespace morvik::shell
