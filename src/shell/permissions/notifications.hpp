#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

#include "permissions/notification_permissions.hpp"

namespace morvik::shell {

// The answers the user gave pages of `context` to their question, read from
// the data folder (none without one: they then last for the run) and handed
// to every web process the context starts, so that a page's
// Notification.permission says them from its first script. Before the
// context starts a web process.
void remember_notification_answers(WebKitWebContext* context,
                                   const std::optional<std::filesystem::path>& data_folder);

// Notifications of `view`'s page reach the desktop as WebKit sends them
// (org.freedesktop.Notifications), and a click on one brings `window` to the
// front.
void connect_notifications(WebKitWebView* view, GtkWindow* window);

// The remembered answers of `view`'s web context.
permissions::NotificationPermissions& notification_permissions_of(WebKitWebView* view);

}  // namespace morvik::shell
