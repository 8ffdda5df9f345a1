/*
 * Records the user's input on a web view and lets callers consume or withdraw the activation it
 * gave. connect_user_activation attaches one record to the view and has the input signals note
 * events in it; the other functions look that record up again. On a view without a record,
 * consuming answers false and withdrawing does nothing.
 */
#include "shell/activation/user_activation.hpp"

#include <memory>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

bool is_modifier(const GdkEventKey& event) {
    // Either test is enough: GDK's own flag, or a key from the list when the flag is not set.
    if (event.is_modifier) return true;
    switch (event.keyval) {
        case GDK_KEY_Shift_L:
        case GDK_KEY_Shift_R:
        case GDK_KEY_Control_L:
        case GDK_KEY_Control_R:
        case GDK_KEY_Caps_Lock:
        case GDK_KEY_Shift_Lock:
        case GDK_KEY_Meta_L:
        case GDK_KEY_Meta_R:
        case GDK_KEY_Alt_L:
        case GDK_KEY_Alt_R:
        case GDK_KEY_Super_L:
        case GDK_KEY_Super_R:
        case GDK_KEY_Hyper_L:
        case GDK_KEY_Hyper_R:
        case GDK_KEY_ISO_Level3_Shift:
        case GDK_KEY_ISO_Level5_Shift:
        case GDK_KEY_Num_Lock:
            return true;
        default:
            return false;
    }
}

}  // namespace

activation::Input input_of(const GdkEvent* event) {
    using Kind = activation::Input::Kind;
    activation::Input input;
    switch (event->type) {
        // A double press comes after its plain press, which counted.
        case GDK_BUTTON_PRESS:
        // A touch counts as a press when it begins; its later updates and its end fall to the
        // default and keep the initial kind.
        case GDK_TOUCH_BEGIN:
            input.kind = Kind::button_press;
            break;
        case GDK_BUTTON_RELEASE:
            input.kind = Kind::button_release;
            break;
        case GDK_KEY_PRESS:
            input.kind = Kind::key_press;
            // GdkEvent is a union, so `key` may be read only once the type says it is a key event.
            input.modifier_key = is_modifier(event->key);
            input.escape_key = event->key.keyval == GDK_KEY_Escape;
            input.window_key = event->key.keyval == GDK_KEY_F11;
            break;
        case GDK_KEY_RELEASE:
            input.kind = Kind::key_release;
            break;
        default:
            break;
    }
    return input;
}

namespace {

// Runs before WebKit's own handling, which passes the event to the page.
gboolean on_input(GtkWidget*, GdkEvent* event, gpointer data) {
    static_cast<activation::UserActivation*>(data)->note(input_of(event), activation::Clock::now());
    // TRUE would end the signal's emission here, and WebKit would not get the event.
    return FALSE;
}

}  // namespace

void connect_user_activation(WebKitWebView* view) {
    // Attached before the signals are connected, because the handlers get this bare pointer as
    // their data and it must outlive them.
    auto* record = attach_to(view, std::make_unique<activation::UserActivation>());
    // GDK delivers only the kinds of event in a widget's mask.
    gtk_widget_add_events(GTK_WIDGET(view),
                          GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_TOUCH_MASK);
    for (const char* signal : {"button-press-event", "key-press-event", "touch-event"})
        g_signal_connect(view, signal, G_CALLBACK(guarded<on_input>), record);
}

activation::UserActivation* user_activation_of(WebKitWebView* view) {
    return state_of<activation::UserActivation>(view);
}

bool consume_user_activation(WebKitWebView* view) {
    auto* record = user_activation_of(view);
    return record && record->consume(activation::Clock::now());
}

void withdraw_user_activation(WebKitWebView* view) {
    if (auto* record = user_activation_of(view)) record->withdraw();
}

}  // namespace morvik::shell
