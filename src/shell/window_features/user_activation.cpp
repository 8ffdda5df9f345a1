/*
 * Records real key and button presses on a web view and hands the resulting activation out for
 * use. The record hangs on the view under a string key: the press handlers write it, a committed
 * load clears it, and consuming looks it up again. Connecting has to come first, since a view
 * without the record yields false.
 */
#include "shell/window_features/user_activation.hpp"

#include <memory>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "window_features/user_activation.hpp"

namespace morvik::shell {
namespace {

using window_features::UserActivation;
using window_features::UserInput;

constexpr const char* activation_key = "morvik-user-activation";

UserActivation* activation_of(WebKitWebView* view) {
    return static_cast<UserActivation*>(g_object_get_data(G_OBJECT(view), activation_key));
}

void note(gpointer data, UserInput input) {
    if (window_features::activates(input))
        static_cast<UserActivation*>(data)->activated(UserActivation::Clock::now());
}

// Only a real event counts: GDK marks those the program made itself.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (!event->send_event) note(data, {.kind = UserInput::Kind::button_press});
    // FALSE lets the press travel on to WebKit; the handler merely watches.
    return FALSE;
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (!event->send_event)
        note(data, {.kind = UserInput::Kind::key_press,
                    .modifier = event->is_modifier != 0,
                    .escape = event->keyval == GDK_KEY_Escape});
    return FALSE;
}

// A new document: what the user did on the one before is not for it.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // Clearing waits for the commit because until then the old document is still in place, and a
    // load that fails earlier leaves it there.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<UserActivation*>(data)->forget();
}

}  // namespace

void connect_user_activation(WebKitWebView* view) {
    // The view owns the record, and the handlers below borrow it as their data.
    auto* activation = attach_to(view, activation_key, std::make_unique<UserActivation>());
    g_signal_connect(view, "button-press-event", G_CALLBACK(guarded<on_button_press>), activation);
    g_signal_connect(view, "key-press-event", G_CALLBACK(guarded<on_key_press>), activation);
    g_signal_connect(view, "load-changed", G_CALLBACK(guarded<on_load_changed>), activation);
}

bool consume_user_activation(WebKitWebView* view) {
    auto* activation = view ? activation_of(view) : nullptr;
    return activation && activation->consume(UserActivation::Clock::now());
}

}  // namespace morvik::shell
