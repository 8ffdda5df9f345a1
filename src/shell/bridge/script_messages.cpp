#include "shell/bridge/script_messages.hpp"

#include <optional>

#include "bridge/message_carrier.hpp"
#include "common/url.hpp"
#include "shell/navigation/main_frame.hpp"

namespace morvik::shell {

void handle_script_message(Runtime& runtime, const std::string& webview_label, JSCValue* value) {
    auto record = runtime.find_webview(webview_label);
    if (!record) return;  // the web view is gone: the message is dropped
    GCharPtr text(jsc_value_to_string(value));
    // A message says nothing of the frame that sent it: its origin is the
    // main frame's committed document as recorded, never the address the web
    // view reports, which is already the next load's while the document that
    // sent the message still runs.
    const auto* frame = main_frame_of(record->view);
    std::optional<Url> page_url = frame ? frame->address() : std::nullopt;
    bridge::handle_message(
        *runtime.intake, text ? std::string_view(text.get()) : std::string_view(),
        std::move(page_url),
        bridge::Caller{
            .webview_label = webview_label,
            .window_label = [&runtime,
                             webview_label] { return runtime.window_label_of(webview_label); },
            .in_local_document = in_local_document(frame),
        },
        [&runtime, webview_label](std::string script) {
            runtime.evaluate(webview_label, std::move(script));
        },
        bridge::pending_channel_data());
}

}  // namespace morvik::shell
