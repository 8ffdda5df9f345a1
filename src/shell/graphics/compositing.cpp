/*
 * Turns WebKit's hardware acceleration off for web views where the compositing decision says so.
 * An answer already known goes to the one view; a late one is posted to the main loop and applied
 * to all views held then.
 */
#include "shell/graphics/compositing.hpp"

#include "graphics/compositing.hpp"

namespace morvik::shell {
namespace {

void set_compositing(WebKitWebView* view, graphics::Compositing machine) {
    const auto compositing =
        graphics::web_view_compositing(machine, webkit_web_view_is_controlled_by_automation(view));
    // Other answers leave the settings untouched, so WebKit's default stays.
    if (compositing != graphics::Compositing::off) return;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void set_compositing_everywhere(Runtime& runtime, graphics::Compositing compositing) {
    std::lock_guard guard(runtime.webviews_lock);
    for (auto& [label, record] : runtime.webviews)
        if (record->view) set_compositing(record->view, compositing);
}

}  // namespace

void apply_compositing(Runtime& runtime, WebKitWebView* view) {
    // Runs on the probe's thread: hands the answer to the main loop.
    auto late = [&runtime](graphics::Compositing answer) {
        // `runtime` is captured by reference and must outlive the posted task.
        runtime.loop.post([&runtime, answer] { set_compositing_everywhere(runtime, answer); });
    };
    if (auto answer = runtime.compositing->answer_or_later(late)) set_compositing(view, *answer);
}

}  // namespace morvik::shell
