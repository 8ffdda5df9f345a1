#include "shell/window_features/window_keys.hpp"

#include <jsc/jsc.h>

#include <memory>
#include <string>

#include "shell/activation/user_activation.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/window_page.hpp"
#include "shell/window_features/find_bar.hpp"
#include "shell/window_features/fullscreen.hpp"
#include "shell/window_features/print_dialog.hpp"
#include "window_features/window_keys.hpp"

namespace morvik::shell {

using window_features::KeyPress;
using window_features::KeyStage;
using window_features::WindowAction;

namespace {

KeyPress::Key key_of(guint keyval) {
    using Key = KeyPress::Key;
    switch (gdk_keyval_to_lower(keyval)) {
        case GDK_KEY_f:
            return Key::f;
        case GDK_KEY_g:
            return Key::g;
        case GDK_KEY_p:
            return Key::p;
        case GDK_KEY_r:
            return Key::r;
        case GDK_KEY_w:
            return Key::w;
        case GDK_KEY_q:
            return Key::q;
        case GDK_KEY_F5:
            return Key::f5;
        case GDK_KEY_F11:
            return Key::f11;
        case GDK_KEY_Escape:
            return Key::escape;
        default:
            return Key::other;
    }
}

}  // namespace

KeyPress key_press_of(const GdkEventKey* event) {
    const guint state = event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    return {
        .key = key_of(event->keyval),
        .ctrl = (state & GDK_CONTROL_MASK) != 0,
        .shift = (state & GDK_SHIFT_MASK) != 0,
        .alt = (state & GDK_MOD1_MASK) != 0,
        .super = (state & (GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK)) != 0,
    };
}

namespace {

// Does what a key stands for; false leaves the press to whoever is next.
// `window` is null where only the web view is known.
bool perform(WindowAction action, GtkWindow* window, WebKitWebView* view) {
    // The press was the window's, not the page's: the page cannot set
    // anything off with it.
    if (action != WindowAction::none) withdraw_user_activation(view);
    switch (action) {
        case WindowAction::none:
            return false;
        case WindowAction::close_window:
            if (!window) return false;
            gtk_window_close(window);
            return true;
        case WindowAction::toggle_fullscreen:
            if (!window) return false;
            toggle_fullscreen(window);
            return true;
        case WindowAction::open_find:
            if (!view) return false;
            open_find_bar(view);
            return true;
        case WindowAction::find_next:
            if (!view) return false;
            find_next(view);
            return true;
        case WindowAction::find_previous:
            if (!view) return false;
            find_previous(view);
            return true;
        case WindowAction::close_find:
            switch (window_features::escape_action(view && find_bar_open(view),
                                                   window && is_fullscreen(window))) {
                case window_features::EscapeAction::close_find:
                    return close_find_bar(view);
                case window_features::EscapeAction::leave_fullscreen:
                    gtk_window_unfullscreen(window);
                    return true;
                case window_features::EscapeAction::none:
                    return false;
            }
            return false;
        case WindowAction::print:
            if (!view || !window) return false;
            print_soon(view, window);
            return true;
        case WindowAction::reload:
            if (!view) return false;
            webkit_web_view_reload(view);
            return true;
        case WindowAction::reload_bypassing_cache:
            if (!view) return false;
            webkit_web_view_reload_bypass_cache(view);
            return true;
        case WindowAction::go_back:
            if (view && webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
            return true;
        case WindowAction::go_forward:
            if (view && webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
            return true;
    }
    return false;
}

// Connected after GTK's own handling: it runs only for a key that nothing
// before it took, neither the page nor a bar's own widgets.
gboolean on_window_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
    auto* window = GTK_WINDOW(widget);
    return perform(window_action(KeyStage::after_page, key_press_of(event)), window,
                   window_page(window));
}

// Runs before WebKit's own handler, so a key of this stage never reaches the
// page and every other key does.
gboolean on_webview_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
    return perform(window_action(KeyStage::before_page, key_press_of(event)), nullptr,
                   WEBKIT_WEB_VIEW(widget));
}

constexpr const char* world = "morvik-history-keys";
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

bool flag(JSCValue* message, const char* name) {
    GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
    return value && jsc_value_to_boolean(value.get());
}

void on_key_the_page_left(WebKitUserContentManager*, WebKitJavascriptResult* result,
                          gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_object(message)) return;
    GObjectPtr<JSCValue> key_value(jsc_value_object_get_property(message, "key"));
    GCharPtr key(key_value && jsc_value_is_string(key_value.get())
                     ? jsc_value_to_string(key_value.get())
                     : nullptr);
    if (!key) return;
    const KeyPress press{
        .key = window_features::key_of_dom_name(key.get()),
        .ctrl = flag(message, "ctrl"),
        .shift = flag(message, "shift"),
        .alt = flag(message, "alt"),
        .super = flag(message, "meta"),
        .repeat = flag(message, "repeat"),
    };
    perform(window_action(KeyStage::page_left, press), nullptr, view);
}

bool is_tab(const GdkEventKey* event) {
    return event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab ||
           event->keyval == GDK_KEY_KP_Tab;
}

// The time of the last Tab the page was given.
struct PageTab {
    guint32 time = 0;
    bool seen = false;
};

gboolean on_page_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (is_tab(event)) *static_cast<PageTab*>(data) = {event->time, true};
    return FALSE;
}

// A Tab past the page's last field moves the keyboard out of the web view to
// the next widget of the window, and WebKit then hands the same key back to
// the window as one the page left: moved on a second time, it would skip the
// first button of the bars.
gboolean on_tab_back_from_page(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    auto& tab = *static_cast<PageTab*>(data);
    if (!is_tab(event) || !tab.seen || event->time != tab.time) return FALSE;
    tab.seen = false;
    auto* view = window_page(GTK_WINDOW(widget));
    return view && gtk_window_get_focus(GTK_WINDOW(widget)) != GTK_WIDGET(view);
}

}  // namespace

void connect_window_keys(GtkWindow* window) {
    g_signal_connect_after(window, "key-press-event", G_CALLBACK(guarded<on_window_key_press>),
                           nullptr);
    if (WebKitWebView* view = window_page(window)) {
        auto* tab = attach_to(window, std::make_unique<PageTab>());
        g_signal_connect(view, "key-press-event", G_CALLBACK(guarded<on_page_key>), tab);
        g_signal_connect(window, "key-press-event", G_CALLBACK(guarded<on_tab_back_from_page>),
                         tab);
    }
}

void connect_webview_keys(WebKitWebView* view) {
    g_signal_connect(view, "key-press-event", G_CALLBACK(guarded<on_webview_key_press>), nullptr);

    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        listener, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(content, handler, world);
    // Tied to the web view: a press reported as it goes finds nothing.
    g_signal_connect_object(content, (std::string("script-message-received::") + handler).c_str(),
                            G_CALLBACK(guarded<on_key_the_page_left>), view, GConnectFlags{});
}

}  // namespace morvik::shell
