#include "shell/window.hpp"

#include <gtk/gtk.h>

#include "common/page_names.hpp"
#include "context/window_label.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/page_overlay.hpp"
#include "shell/context/cookie_storage.hpp"
#include "shell/webview.hpp"
#include "shell/window_features/close_guard.hpp"
#include "shell/window_features/print_dialog.hpp"

namespace morvik::shell {
namespace {

// What a window's GTK signals need: the runtime and the window's label.
struct WindowSignals {
    Runtime* runtime;
    std::string label;
};

WindowSignals* signals_of(gpointer data) {
    return static_cast<WindowSignals*>(data);
}

void close_window(Runtime& runtime, const std::string& label) {
    GtkWindow* window = nullptr;
    {
        std::lock_guard guard(runtime.windows_lock);
        auto it = runtime.windows.find(label);
        if (it == runtime.windows.end()) return;
        // Taking the pointer out under the lock means that a second call finds null and does not
        // destroy the window twice.
        window = std::exchange(it->second->window, nullptr);
    }
    // Outside the lock, because destroying emits "destroy" at once and handle_destroyed takes the
    // same lock.
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
}

// The close request. A page that listens for it would decide itself; no page
// of this application can listen (its event commands are refused), so the
// window closes once the page's beforeunload handler lets it.
void handle_close_request(Runtime& runtime, const std::string& label) {
    if (runtime.page_listeners.listens(page_names::close_requested_event, label)) return;
    GtkWindow* window = nullptr;
    {
        std::lock_guard guard(runtime.windows_lock);
        auto it = runtime.windows.find(label);
        if (it == runtime.windows.end()) return;
        window = it->second->window;
    }
    // The label is captured by value and looked up again when the page agrees, since the window
    // may have gone in the meantime.
    if (window) close_when_page_lets(window, [&runtime, label] { close_window(runtime, label); });
}

void handle_destroyed(Runtime& runtime, const std::string& label) {
    bool last = false;
    {
        std::lock_guard guard(runtime.windows_lock);
        runtime.windows.erase(label);
        last = runtime.windows.empty();
    }
    {
        std::lock_guard guard(runtime.webviews_lock);
        std::erase_if(runtime.webviews,
                      [&](const auto& entry) { return entry.second->window_label == label; });
    }
    // The last window is gone: the exit request is never prevented here.
    // First the cookie database is settled, from the loop itself rather
    // than inside this signal, since that waits on the network process.
    if (last)
        runtime.loop.post([&runtime] {
            settle_cookies(runtime);
            runtime.loop.exit(0);
        });
}

gboolean on_delete_event(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* signals = signals_of(data);
    // A print dialog runs a loop of its own, in which the close below would
    // wait: it goes first.
    close_print_dialog(GTK_WINDOW(widget));
    signals->runtime->loop.post([runtime = signals->runtime, label = signals->label] {
        handle_close_request(*runtime, label);
    });
    return TRUE;  // GTK must not destroy the window by itself
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* signals = signals_of(data);
    handle_destroyed(*signals->runtime, signals->label);
}

// Moves, resizes, focus and scale changes become window events for page
// listeners; the page cannot register any, so they end here.
gboolean on_window_event(GtkWidget*, GdkEvent*, gpointer) {
    // FALSE lets GTK carry on with its own handling of the event.
    return FALSE;
}
void on_scale_factor(GObject*, GParamSpec*, gpointer) {}

void connect_window_signals(GtkWindow* window, Runtime& runtime, const std::string& label) {
    auto* signals =
        attach_to(window, std::make_unique<WindowSignals>(WindowSignals{&runtime, label}));
    g_signal_connect(window, "delete-event", G_CALLBACK(guarded<on_delete_event>), signals);
    g_signal_connect(window, "destroy", G_CALLBACK(guarded<on_destroy>), signals);
    for (const char* name :
         {"configure-event", "window-state-event", "focus-in-event", "focus-out-event"})
        g_signal_connect(window, name, G_CALLBACK(guarded<on_window_event>), signals);
    g_signal_connect(window, "notify::scale-factor", G_CALLBACK(guarded<on_scale_factor>), signals);
}

GObjectPtr<GdkPixbuf> icon_pixbuf(const context::Icon& icon) {
    // The bytes live in read-only program memory for the whole run; the pixbuf
    // borrows them.
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(
        icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
}

void apply_attributes(GtkWindow* window, const context::WindowConfig& entry) {
    gtk_window_set_title(window, entry.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(entry.width),
                                static_cast<int>(entry.height));
    gtk_window_set_resizable(window, entry.resizable);
    gtk_window_set_decorated(window, entry.decorations);
    gtk_window_set_deletable(window, entry.closable);
    gtk_window_set_keep_above(window, entry.always_on_top);
    gtk_window_set_keep_below(window, entry.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, entry.skip_taskbar);
    gtk_window_set_accept_focus(window, entry.focusable);
    if (entry.visible_on_all_workspaces) gtk_window_stick(window);
    // With no limit given, no hints are set. A side left open gets a neutral value: a minimum
    // width of 400 alone gives a minimum of 400 by 0, and an unset maximum side becomes 32767.
    if (entry.min_width || entry.min_height || entry.max_width || entry.max_height) {
        GdkGeometry geometry{};
        int hints = 0;
        if (entry.min_width || entry.min_height) {
            geometry.min_width = static_cast<int>(entry.min_width.value_or(0));
            geometry.min_height = static_cast<int>(entry.min_height.value_or(0));
            hints |= GDK_HINT_MIN_SIZE;
        }
        if (entry.max_width || entry.max_height) {
            geometry.max_width = static_cast<int>(entry.max_width.value_or(G_MAXINT16));
            geometry.max_height = static_cast<int>(entry.max_height.value_or(G_MAXINT16));
            hints |= GDK_HINT_MAX_SIZE;
        }
        gtk_window_set_geometry_hints(window, nullptr, &geometry,
                                      static_cast<GdkWindowHints>(hints));
    }
    // A position needs both coordinates and wins over centring; with only one of them it is
    // ignored and `center` decides.
    if (entry.x && entry.y)
        gtk_window_move(window, static_cast<int>(*entry.x), static_cast<int>(*entry.y));
    else if (entry.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (entry.maximized) gtk_window_maximize(window);
    if (entry.fullscreen) gtk_window_fullscreen(window);
}

}  // namespace

Expected<void> create_window(Runtime& runtime, const context::WindowConfig& entry) {
    if (!context::is_valid_window_label(entry.label))
        return Unexpected{std::string(context::invalid_label_message)};
    {
        std::lock_guard guard(runtime.windows_lock);
        if (runtime.windows.contains(entry.label))
            return Unexpected{context::window_exists_message(entry.label)};
    }
    {
        std::lock_guard guard(runtime.webviews_lock);
        if (runtime.webviews.contains(entry.label))
            return Unexpected{context::webview_exists_message(entry.label)};
    }

    auto* window = GTK_WINDOW(gtk_application_window_new(runtime.gtk_app.get()));
    apply_attributes(window, entry);
    if (runtime.app.default_icon)
        gtk_window_set_icon(window, icon_pixbuf(*runtime.app.default_icon).get());

    auto* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), page_overlay(box));

    auto record = std::make_unique<WindowRecord>();
    record->label = entry.label;
    record->window = window;

    if (auto made = create_webview(runtime, *record, GTK_BOX(box), entry); !made) {
        gtk_widget_destroy(GTK_WIDGET(window));
        return made;
    }
    connect_window_signals(window, runtime, entry.label);
    {
        std::lock_guard guard(runtime.windows_lock);
        runtime.windows.emplace(entry.label, std::move(record));
    }
    if (entry.visible) gtk_widget_show_all(GTK_WIDGET(window));
    if (entry.focus && entry.visible) gtk_window_present(window);
    return {};
}

}  // namespace morvik::shell
