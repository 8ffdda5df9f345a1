#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/builder.hpp"
#include "context/app_context.hpp"

namespace morvik::app {

using ContextBuilder = std::function<context::AppContext(context::AssetSet)>;
// The window shell's run. Normally it never returns; it returns the failure
// when building the application fails.
using ShellRun = std::function<Expected<void>(Builder, context::AppContext)>;

inline constexpr std::size_t context_thread_stack_size = 8 * 1024 * 1024;
inline constexpr const char* context_thread_name = "generated corva context creation";

// Runtime start: names the main thread "main" for fatal-error reports and
// ignores SIGPIPE. Command-line arguments are never looked at.
void start_runtime();

// Builds `build` on a thread with the fixed name and an 8 MiB stack and joins
// it. A panic in the builder ends the process: one line, status 101.
context::AppContext build_on_context_thread(const ContextBuilder& build);

// The start-up sequence; normally ends the process from inside the shell.
void run_with(const ContextBuilder& build, const ShellRun& shell_run);

}  // namespace morvik::app
