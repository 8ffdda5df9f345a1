#pragma once

#include <optional>
#include <string>

#include "app/builder.hpp"
#include "app/startup.hpp"
#include "context/app_context.hpp"

namespace morvik::shell {

// The window shell's run: initialises GTK, builds the application, creates
// the configured windows when the loop is ready and runs the loop until the
// process ends. Returns only when building the application fails.
std::optional<std::string> run_shell(app::Builder builder, context::AppContext context);

// The whole program for a context builder: runtime start, the start-up
// sequence and this shell. Returns only if the shell's run returns.
int run_program(const app::ContextBuilder& build);

}  // namespace morvik::shell
