#pragma once

#include <optional>
#include <string>

#include "common/expected.hpp"
#include "context/config.hpp"
#include "shell/app/runtime.hpp"

namespace morvik::shell {

// Creates one configured window with its web view and registers both.
// Returns the error text when the window cannot be created.
Expected<void> create_window(Runtime& runtime, const context::WindowConfig& entry);

}  // namespace morvik::shell
