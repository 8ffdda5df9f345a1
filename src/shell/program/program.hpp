#pragma once

#include <optional>
#include <string>

#include "app/builder.hpp"
#include "app/startup.hpp"
#include "common/expected.hpp"
#include "context/app_context.hpp"
#include "graphics/compositing.hpp"
#include "shell/graphics/gl_signals.hpp"

namespace morvik::shell {

// The window shell's run: initialises GTK, builds the application, creates
// the configured windows when the loop is ready and runs the loop until the
// process ends. Returns only when building the application fails.
// `compositing` fixes the web views' compositing instead of asking the
// machine, for builds that test one mode on any machine.
// `switches_set` says which of WebKit's switches were set for this process
// at its start, so programs started for the user go without them.
Expected<void> run_shell(app::Builder builder, context::AppContext context,
                         std::optional<graphics::Compositing> compositing = {},
                         StartSwitches switches_set = {});

// The whole program for a context builder: runtime start, the start-up
// sequence and this shell. Returns only if the shell's run returns.
int run_program(const app::ContextBuilder& build,
                std::optional<graphics::Compositing> compositing = {});

}  // namespace morvik::shell
