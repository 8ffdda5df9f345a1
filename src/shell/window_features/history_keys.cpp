/*
 * Turns Alt+Left and Alt+Right presses that the page left alone into steps through the view's
 * history. A script put into the frames posts such a press as a message, on_unhandled_key rebuilds
 * it as an UnhandledKey, and history_step chooses between back, forward and nothing. Script and
 * message handler have to be in the same script world and agree on the handler's name and the
 * message's fields.
 */
#include "shell/window_features/history_keys.hpp"

#include <jsc/jsc.h>

#include <string>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "window_features/history_keys.hpp"

namespace morvik::shell {
namespace {

// Given to both the script and the handler's registration; with different worlds the script would
// not find the handler.
constexpr const char* world = "morvik-history-keys";
// The script below spells this name out, so the two have to change together.
constexpr const char* handler = "morvikHistoryKeys";

// Runs first in every frame (a capturing listener on the window, added at
// document start) and looks again once the page's own listeners have had
// the press: only a real key press (isTrusted) that none of them prevented
// is reported.
constexpr const char* listener = R"js((() => {
  const post = window.webkit.messageHandlers.morvikHistoryKeys;
  window.addEventListener('keydown', (event) => {
    if (!event.isTrusted || !event.altKey) return;
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    setTimeout(() => {
      if (event.defaultPrevented) return;
      post.postMessage({ key: event.key, alt: event.altKey, ctrl: event.ctrlKey,
                         shift: event.shiftKey, meta: event.metaKey, repeat: event.repeat });
    }, 0);
  }, true);
})();
)js";

// A missing property reads as undefined, which converts to false.
bool flag(JSCValue* message, const char* name) {
    GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
    return value && jsc_value_to_boolean(value.get());
}

void on_unhandled_key(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_object(message)) return;
    GObjectPtr<JSCValue> key_value(jsc_value_object_get_property(message, "key"));
    // Anything but a string is refused, as the conversion would turn a missing key into the text
    // "undefined".
    GCharPtr key(key_value && jsc_value_is_string(key_value.get())
                     ? jsc_value_to_string(key_value.get())
                     : nullptr);
    if (!key) return;
    const window_features::UnhandledKey press{
        .key = key.get(),
        .alt = flag(message, "alt"),
        .ctrl = flag(message, "ctrl"),
        .shift = flag(message, "shift"),
        .meta = flag(message, "meta"),
        .repeat = flag(message, "repeat"),
    };
    switch (window_features::history_step(press)) {
        case window_features::Step::back:
            // At the end of the history the press does nothing.
            if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
            break;
        case window_features::Step::forward:
            if (webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
            break;
        case window_features::Step::none:
            break;
    }
}

}  // namespace

void connect_history_keys(WebKitWebView* view) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    // The two nulls are the lists of allowed and blocked addresses; without them the script runs
    // whatever the address. Inner frames are included because a key press goes to the frame that
    // has the focus.
    WebKitUserScript* script = webkit_user_script_new_for_world(
        listener, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference, so the one from the constructor is given up
    // here.
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(content, handler, world);
    // Tied to the web view: a press reported as it goes finds nothing.
    g_signal_connect_object(content, (std::string("script-message-received::") + handler).c_str(),
                            G_CALLBACK(guarded<on_unhandled_key>), view, GConnectFlags{});
}

}  // namespace morvik::shell
