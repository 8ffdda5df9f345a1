#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

#include "permissions/notification_permissions.hpp"

namespace morvik::shell {

// Notifications of `view`'s page reach the desktop as WebKit sends them
// (org.freedesktop.Notifications), and a click on one brings `window` to the
// front. The answers the user gave are read from the data folder once per web
// context and handed to every web process it starts; without a data folder
// they last for the run.
void connect_notifications(WebKitWebView* view, GtkWindow* window,
                           const std::optional<std::filesystem::path>& data_folder);

// The remembered answers of `view`'s web context; connect_notifications has
// made them.
permissions::NotificationPermissions& notification_permissions_of(WebKitWebView* view);

}  // namespace morvik::shell
