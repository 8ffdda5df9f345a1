#pragma once

#include <optional>
#include <string>

#include "app/gtk/runtime.hpp"
#include "context/config.hpp"

namespace morvik::gtk {

// Creates one configured window with its web view and registers both.
// Returns the error text when the window cannot be created.
std::optional<std::string> create_window(Runtime& runtime, const context::WindowConfig& entry);

}  // namespace morvik::gtk
