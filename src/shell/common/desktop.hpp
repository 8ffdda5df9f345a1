#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {

// Keeps `variable`, which Morvik set in its own environment for itself and
// its web processes, out of every program started through `display` on the
// user's behalf. Main thread, before the first launch.
void keep_out_of_launches(GdkDisplay* display, const char* variable);

// Whether the desktop has a program for addresses of `scheme`.
bool desktop_handles_scheme(std::string_view scheme);

// The desktop's program for addresses of `scheme`, or null.
GObjectPtr<GAppInfo> desktop_program_for(std::string_view scheme);

// Starts `program` with `uri` as its one argument, on behalf of `widget`'s
// window. A failure says why, in GIO's words.
Expected<void> open_with(GtkWidget* widget, GAppInfo* program, const std::string& uri);

// Hands `uri` to the desktop's program for it (the default browser for
// http(s), the mail client for mailto:, the file's application for a file),
// on behalf of `widget`'s window. A failure says why, in GIO's words.
Expected<void> open_on_desktop(GtkWidget* widget, const std::string& uri);

// Whether the desktop has a program for the type of `file`.
bool desktop_opens_file(const std::filesystem::path& file);

// Opens a file with the desktop's application for its type.
Expected<void> open_file_on_desktop(GtkWidget* widget, const std::filesystem::path& file);

// Shows `file` selected in the desktop's file manager
// (org.freedesktop.FileManager1.ShowItems); where none answers, opens the
// folder that holds it and calls `no_answer`. Returns at once; the answer
// comes later.
void show_in_folder(const std::filesystem::path& file, std::function<void()> no_answer);

}  // namespace morvik::shell
