/*
 * Hands addresses, files and folders to the desktop's programs through GTK, GIO and the session
 * bus. The functions that open something return nullopt on success and an error text on failure.
 * Showing a file in its folder reports nothing: it asks the file manager without waiting for the
 * answer, and opens the plain folder if that fails.
 */
#include "shell/links/desktop.hpp"

#include <gio/gio.h>

#include <memory>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

// How long the file manager may take to answer before the folder opens
// instead.
constexpr int file_manager_timeout_ms = 5000;

std::string file_uri(const std::filesystem::path& path) {
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri ? uri.get() : "";
}

GtkWindow* window_of(GtkWidget* widget) {
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    // For a widget not yet in a window GTK returns the topmost parent, whatever it is, hence the
    // type check.
    return top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// The folder goes to the desktop's program for folders; there is no window
// to speak for by the time a file manager has failed to answer.
void open_folder(const std::string& folder_uri) {
    GError* raw = nullptr;
    gtk_show_uri_on_window(nullptr, folder_uri.c_str(), GDK_CURRENT_TIME, &raw);
    // Takes the error over only to free it; a failure here is not reported.
    GErrorPtr error(raw);
}

void on_show_items_answered(GObject* source, GAsyncResult* result, gpointer data) {
    // Owned from the first line, so the string is freed on both ways out. A timeout and a missing
    // file manager both arrive as an error from the finish call.
    std::unique_ptr<std::string> folder_uri(static_cast<std::string*>(data));
    GError* raw = nullptr;
    if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw)) {
        g_variant_unref(reply);
        return;
    }
    GErrorPtr error(raw);
    open_folder(*folder_uri);
}

}  // namespace

bool desktop_handles_scheme(std::string_view scheme) {
    return static_cast<bool>(desktop_program_for(scheme));
}

GObjectPtr<GAppInfo> desktop_program_for(std::string_view scheme) {
    // A string_view need not end in a null byte, which GIO's C string must.
    const std::string name(scheme);
    return GObjectPtr<GAppInfo>(g_app_info_get_default_for_uri_scheme(name.c_str()));
}

std::optional<std::string> open_with(GtkWidget* widget, GAppInfo* program, const std::string& uri) {
    GObjectPtr<GdkAppLaunchContext> context(
        gdk_display_get_app_launch_context(gtk_widget_get_display(widget)));
    // The time of the user's event lets the window manager judge whether the new window may take
    // the focus.
    gdk_app_launch_context_set_timestamp(context.get(), gtk_get_current_event_time());
    // A list of one: the address is one argument of the program, whatever
    // it holds.
    GList one{const_cast<char*>(uri.c_str()), nullptr, nullptr};
    GError* raw = nullptr;
    if (g_app_info_launch_uris(program, &one, G_APP_LAUNCH_CONTEXT(context.get()), &raw))
        return std::nullopt;
    GErrorPtr error(raw);
    return std::string(error ? error->message : "the desktop did not open it");
}

std::optional<std::string> open_on_desktop(GtkWidget* widget, const std::string& uri) {
    GError* raw = nullptr;
    if (gtk_show_uri_on_window(window_of(widget), uri.c_str(), gtk_get_current_event_time(), &raw))
        return std::nullopt;
    GErrorPtr error(raw);
    return std::string(error ? error->message : "the desktop did not open it");
}

std::optional<std::string> open_file_on_desktop(GtkWidget* widget,
                                                const std::filesystem::path& file) {
    return open_on_desktop(widget, file_uri(file));
}

void show_in_folder(const std::filesystem::path& file) {
    // Made before the bus is tried, as both fallbacks need it: the one below and the one after a
    // failed call.
    auto folder_uri = std::make_unique<std::string>(file_uri(file.parent_path()));
    GError* raw = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    if (!bus) {
        GErrorPtr error(raw);
        open_folder(*folder_uri);
        return;
    }
    const std::string item = file_uri(file);
    const char* items[] = {item.c_str(), nullptr};
    // The "^as" format copies the strings, so `items` may go when this function returns. The
    // folder's address has to last until the answer, so the callback takes it over.
    g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1",
                           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                           "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, file_manager_timeout_ms, nullptr,
                           guarded<on_show_items_answered>, folder_uri.release());
}

}  // namespace morvik::shell
