#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/compositing.hpp"
#include "graphics/compositing_check.hpp"

namespace morvik::shell {

// The signals that cost next to nothing (a few microseconds): Mesa's software
// switch in the environment and the GPU device nodes this user can open. The
// renderer is left unset.
graphics::GlSignals cheap_gl_signals();

// The renderer string of a short-lived GL ES context made off screen through
// EGL, on no display of the desktop's, or nullopt when none can be made.
// Loads the GL driver: tens of milliseconds, so never on the main thread.
std::optional<std::string> probe_gl_renderer();

// WebKit's switches that Morvik set for itself at its start.
struct StartSwitches {
    bool compositing = false;
    bool shared_memory = false;
    // The render node and the NVIDIA check's switch (sets_gpu_answers).
    bool gpu_answers = false;
};

// Sets WebKit's compositing switch, and with it the shared-memory switch and
// the answers to WebKit's GPU questions, for this process and the web
// processes it starts when the start's signals call for them
// (sets_compositing_switch, sets_shared_memory_switch, sets_gpu_answers).
// Only for the very start of the program, before Morvik starts any thread or
// child process: setenv races with every reader of the environment. (The
// one thread already running then is WebKit's allocator's, started by its
// library initialiser; it returns memory and reads no environment.)
// Returns which were set here, so that programs Morvik starts for the user
// can be given their environment without them.
StartSwitches set_compositing_switch_at_start(std::optional<graphics::Compositing> fixed);

// The compositing check of this machine, started from the signals above, or
// fixed to `fixed` (test builds that run one mode on any machine).
std::unique_ptr<graphics::CompositingCheck> start_compositing_check(
    std::optional<graphics::Compositing> fixed);

}  // namespace morvik::shell
