#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "common/expected.hpp"
#include "context/config.hpp"
#include "shell/app/runtime.hpp"

namespace morvik::shell {

// Prepares and creates the web view of `window` from its entry, packs it
// into `box`, registers it and starts loading its page.
Expected<void> create_webview(Runtime& runtime, WindowRecord& window, GtkBox* box,
                              const context::WindowConfig& entry);

}  // namespace morvik::shell
