#include "shell/common/desktop.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "i18n/translate.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

// How long the file manager may take to answer before the folder opens
// instead.
constexpr int file_manager_timeout_ms = 5000;

// The variables Morvik set for itself, kept on the display its launches go
// through.
struct KeptOut {
    std::vector<std::string> names;
};

KeptOut* kept_out_of(GdkDisplay* display) {
    return state_of<KeptOut>(display);
}

// Starts the desktop's program for `uri` in the user's own environment: a
// launch context of the display's (the right screen, the startup
// notification and its time) without the variables Morvik set for itself.
// Where Morvik set none, GTK's own way stays, desktop portal and all.
bool launch_default_for(GtkWindow* parent, const std::string& uri, guint32 time, GError** error) {
    GdkDisplay* display =
        parent ? gtk_widget_get_display(GTK_WIDGET(parent)) : gdk_display_get_default();
    const KeptOut* kept_out = kept_out_of(display);
    if (!kept_out) return gtk_show_uri_on_window(parent, uri.c_str(), time, error);
    GObjectPtr<GdkAppLaunchContext> context(gdk_display_get_app_launch_context(display));
    gdk_app_launch_context_set_timestamp(context.get(), time);
    for (const auto& name : kept_out->names)
        g_app_launch_context_unsetenv(G_APP_LAUNCH_CONTEXT(context.get()), name.c_str());
    return g_app_info_launch_default_for_uri(uri.c_str(), G_APP_LAUNCH_CONTEXT(context.get()),
                                             error);
}

std::string file_uri(const std::filesystem::path& path) {
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri ? uri.get() : "";
}

GtkWindow* window_of(GtkWidget* widget) {
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    return top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// The folder goes to the desktop's program for folders; there is no window
// to speak for by the time a file manager has failed to answer.
void open_folder(const std::string& folder_uri) {
    GError* raw = nullptr;
    launch_default_for(nullptr, folder_uri, GDK_CURRENT_TIME, &raw);
    GErrorPtr error(raw);
}

// What a Show in folder waits on: the folder to open instead, and whom to
// tell when no file manager answered.
struct FolderRequest {
    std::string folder_uri;
    std::function<void()> no_answer;
};

void no_file_manager(const FolderRequest& request) {
    open_folder(request.folder_uri);
    if (request.no_answer) request.no_answer();
}

void on_show_items_answered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<FolderRequest> request(static_cast<FolderRequest*>(data));
    GError* raw = nullptr;
    if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw)) {
        g_variant_unref(reply);
        return;
    }
    GErrorPtr error(raw);
    no_file_manager(*request);
}

}  // namespace

void keep_out_of_launches(GdkDisplay* display, const char* variable) {
    KeptOut* kept_out = kept_out_of(display);
    if (!kept_out) kept_out = attach_to(display, std::make_unique<KeptOut>());
    kept_out->names.emplace_back(variable);
}

bool desktop_handles_scheme(std::string_view scheme) {
    return static_cast<bool>(desktop_program_for(scheme));
}

GObjectPtr<GAppInfo> desktop_program_for(std::string_view scheme) {
    const std::string name(scheme);
    return GObjectPtr<GAppInfo>(g_app_info_get_default_for_uri_scheme(name.c_str()));
}

Expected<void> open_with(GtkWidget* widget, GAppInfo* program, const std::string& uri) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GObjectPtr<GdkAppLaunchContext> context(gdk_display_get_app_launch_context(display));
    gdk_app_launch_context_set_timestamp(context.get(), gtk_get_current_event_time());
    // In the user's own environment, as every launch of Morvik's.
    if (const KeptOut* kept_out = kept_out_of(display))
        for (const auto& name : kept_out->names)
            g_app_launch_context_unsetenv(G_APP_LAUNCH_CONTEXT(context.get()), name.c_str());
    // A list of one: the address is one argument of the program, whatever
    // it holds.
    GList one{const_cast<char*>(uri.c_str()), nullptr, nullptr};
    GError* raw = nullptr;
    if (g_app_info_launch_uris(program, &one, G_APP_LAUNCH_CONTEXT(context.get()), &raw)) return {};
    GErrorPtr error(raw);
    return Unexpected{std::string(error ? error->message : _("the desktop did not open it"))};
}

Expected<void> open_on_desktop(GtkWidget* widget, const std::string& uri) {
    GError* raw = nullptr;
    if (launch_default_for(window_of(widget), uri, gtk_get_current_event_time(), &raw)) return {};
    GErrorPtr error(raw);
    return Unexpected{std::string(error ? error->message : _("the desktop did not open it"))};
}

bool desktop_opens_file(const std::filesystem::path& file) {
    GObjectPtr<GFile> location(g_file_new_for_path(file.c_str()));
    GObjectPtr<GFileInfo> info(g_file_query_info(location.get(),
                                                 G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
    if (!type) return false;
    GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(type, FALSE));
    return static_cast<bool>(app);
}

Expected<void> open_file_on_desktop(GtkWidget* widget, const std::filesystem::path& file) {
    return open_on_desktop(widget, file_uri(file));
}

void show_in_folder(const std::filesystem::path& file, std::function<void()> no_answer) {
    auto request = std::make_unique<FolderRequest>(
        FolderRequest{file_uri(file.parent_path()), std::move(no_answer)});
    GError* raw = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    if (!bus) {
        GErrorPtr error(raw);
        no_file_manager(*request);
        return;
    }
    const std::string item = file_uri(file);
    const char* items[] = {item.c_str(), nullptr};
    g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1",
                           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                           "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, file_manager_timeout_ms, nullptr,
                           guarded<on_show_items_answered>, request.release());
}

}  // namespace morvik::shell
