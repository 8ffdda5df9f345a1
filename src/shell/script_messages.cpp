/*
 * Hands a message from a page's script to the bridge, with the address the web view shows now and
 * the means to answer. A missing or unparsable address leaves page_url empty, and the message
 * still goes on.
 */
#include "shell/script_messages.hpp"

#include <optional>

#include "bridge/message_carrier.hpp"
#include "common/url.hpp"

namespace morvik::shell {

void handle_script_message(Runtime& runtime, const std::string& webview_label, JSCValue* value) {
    auto* record = runtime.find_webview(webview_label);
    if (!record) return;  // the web view is gone: the message is dropped
    GCharPtr text(jsc_value_to_string(value));
    const char* address = webkit_web_view_get_uri(record->view);
    std::optional<Url> page_url;
    if (address)
        if (auto parsed = Url::parse(address)) page_url = std::move(*parsed);
    bridge::handle_message(
        *runtime.intake, text ? std::string_view(text.get()) : std::string_view(),
        std::move(page_url),
        bridge::Caller{
            webview_label,
            [&runtime, webview_label] { return runtime.window_label_of(webview_label); }},
        [&runtime, webview_label](std::string script) {
            // Works from a copied label, not from `record`, which could dangle if the web view
            // went before the answer.
            runtime.evaluate(webview_label, std::move(script));
        },
        bridge::pending_channel_data());
}

}  // namespace morvik::shell
