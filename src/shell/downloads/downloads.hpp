#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

namespace morvik::shell {

// Gives `view` its downloads: a bar at the end of `window_box`, and the
// handling of every download its web context starts for it. A download is
// saved in the user's download folder under a name no other file has, by way
// of a temporary file beside it that takes its final name only when
// complete; one that fails or is cancelled leaves nothing behind and says
// why. A download the page started without a user gesture is not saved
// until the user says so: every navigation of `view` is noted, with whether
// a user gesture started it, for the download it may turn into, so attach
// the downloads before any handler that answers `view`'s "decide-policy"
// (the first answer ends the signal). The temporary files of running
// downloads are recorded in `data_folder`, so that a run which ends before
// they do has its files removed at the next start, and the bar of that
// start's first window says which downloads were interrupted.
void attach_downloads(WebKitWebView* view, GtkBox* window_box,
                      const std::optional<std::filesystem::path>& data_folder);

// Downloads `uri` for `view` as the user's own request (a menu item, a
// button of Morvik's).
void download_for_user(WebKitWebView* view, const std::string& uri);

// Whether one of `view`'s downloads is yet to finish (or waits for the
// user's answer).
bool download_running(WebKitWebView* view);

// Cancels every download of `view`'s that is yet to finish, removing its
// temporary files.
void cancel_running_downloads(WebKitWebView* view);

}  // namespace morvik::shell
