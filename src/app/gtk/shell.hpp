#pragma once

#include <optional>
#include <string>

#include "app/builder.hpp"
#include "context/app_context.hpp"

namespace morvik::gtk {

// The window shell's run: initialises GTK, builds the application, creates
// the configured windows when the loop is ready and runs the loop until the
// process ends. Returns only when building the application fails.
std::optional<std::string> run_shell(app::Builder builder, context::AppContext context);

}  // namespace morvik::gtk
