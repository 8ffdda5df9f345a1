/*
 * Ties the user's notification answers to a web context and a notification's click to a window.
 * The answers are attached to the context, so views that share one share them. When the context
 * asks for its initial permissions, they are turned into two origin lists, allowed and blocked,
 * and handed over. Looking the answers up creates them for a context that has none yet.
 */
#include "shell/permissions/notifications.hpp"

#include <memory>
#include <string>
#include <vector>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

// Owns a GList and the origins in it for the length of a scope. Copying is barred because two
// owners would free the same list twice.
struct OriginList {
    GList* list = nullptr;

    explicit OriginList(const std::vector<std::string>& origins) {
        // Prepending avoids a walk to the tail for each origin; the list comes out in reverse
        // order.
        for (const auto& origin : origins)
            list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
    }
    OriginList(const OriginList&) = delete;
    OriginList& operator=(const OriginList&) = delete;
    ~OriginList() {
        g_list_free_full(list, [](gpointer origin) {
            webkit_security_origin_unref(static_cast<WebKitSecurityOrigin*>(origin));
        });
    }
};

// A web process is about to start: it learns what the user answered before,
// so that the page's Notification.permission says so from the first script.
void on_initialize_permissions(WebKitWebContext* context, gpointer data) {
    // Read anew at each signal, so a process started later also gets the answers given since the
    // first.
    const auto& answers = *static_cast<permissions::NotificationPermissions*>(data);
    const OriginList allowed(answers.origins(permissions::Answer::allow));
    const OriginList blocked(answers.origins(permissions::Answer::block));
    // Both lists stay owned here and are freed on return.
    webkit_web_context_initialize_notification_permissions(context, allowed.list, blocked.list);
}

void on_notification_clicked(WebKitNotification*, gpointer window) {
    gtk_window_present(GTK_WINDOW(window));
}

// WebKit shows the notification itself; only its click is Morvik's.
gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer window) {
    // Bound to the window's lifetime: a notification can outlast the window, and a click after
    // that must not reach a dead pointer.
    g_signal_connect_object(notification, "clicked", G_CALLBACK(guarded<on_notification_clicked>),
                            window, G_CONNECT_DEFAULT);
    // FALSE lets WebKit's default handler run and show the notification; TRUE would stop it.
    return FALSE;
}

}  // namespace

void remember_notification_answers(WebKitWebContext* context,
                                   const std::optional<std::filesystem::path>& data_folder) {
    auto* answers = attach_to(
        context, std::make_unique<permissions::NotificationPermissions>(
                     data_folder ? *data_folder / permissions::notification_permissions_file
                                 : std::filesystem::path()));
    // The handler borrows `answers`, which is attached to the same context that emits the signal.
    g_signal_connect(context, "initialize-notification-permissions",
                     G_CALLBACK(guarded<on_initialize_permissions>), answers);
}

void connect_notifications(WebKitWebView* view, GtkWindow* window) {
    g_signal_connect_object(view, "show-notification", G_CALLBACK(guarded<on_show_notification>),
                            window, G_CONNECT_DEFAULT);
}

permissions::NotificationPermissions& notification_permissions_of(WebKitWebView* view) {
    WebKitWebContext* context = webkit_web_view_get_context(view);
    auto* answers = state_of<permissions::NotificationPermissions>(context);
    if (answers) return *answers;
    // A context made elsewhere (an incognito one) remembers for the run.
    remember_notification_answers(context, std::nullopt);
    // The second call finds what was just attached, so this recurses only once.
    return notification_permissions_of(view);
}

}  // namespace morvik::shell
