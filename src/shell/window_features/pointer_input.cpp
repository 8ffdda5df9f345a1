/*
 * Takes presses on the web view before WebKit handles them. Mouse button events are put into the
 * bridge's own form, translated with the state in the webview's record, and passed to the page as
 * a script when the translation yields an event. A separately connected handler starts a window
 * resize when a press lands near the edge of an undecorated window. In both, returning TRUE ends
 * the emission, so WebKit does not see that event.
 */
#include "shell/window_features/pointer_input.hpp"

#include <memory>
#include <optional>

#include "bridge/extra_buttons.hpp"
#include "bridge/page_scripts.hpp"
#include "shell/common/c_callback.hpp"

namespace morvik::shell {
namespace {

// GDK's state bits are handed to the bridge unchanged, so its masks have to equal GDK's; a
// mismatch stops the build here.
static_assert(bridge::native_state::shift == GDK_SHIFT_MASK);
static_assert(bridge::native_state::control == GDK_CONTROL_MASK);
static_assert(bridge::native_state::alt == GDK_MOD1_MASK);
static_assert(bridge::native_state::button1 == GDK_BUTTON1_MASK);
static_assert(bridge::native_state::button2 == GDK_BUTTON2_MASK);
static_assert(bridge::native_state::button3 == GDK_BUTTON3_MASK);
static_assert(bridge::native_state::super == GDK_SUPER_MASK);

std::optional<bridge::NativeButtonEvent::Kind> kind_of(GdkEventType type) {
    using Kind = bridge::NativeButtonEvent::Kind;
    switch (type) {
        case GDK_BUTTON_PRESS:
            return Kind::press;
        case GDK_2BUTTON_PRESS:
            return Kind::double_press;
        case GDK_3BUTTON_PRESS:
            return Kind::triple_press;
        case GDK_BUTTON_RELEASE:
            return Kind::release;
        default:
            return std::nullopt;
    }
}

// GDK queues the double or triple press right behind the plain press it
// comes from, so the next event tells whether this press starts one.
bool multiple_press_follows(const GdkEventButton& event) {
    // gdk_event_peek leaves the queue as it is and returns a copy to be freed, or null when
    // nothing waits. In a double click the events run press, release, press, double press: the
    // second press finds the double press behind it, the first does not.
    std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> next(gdk_event_peek(), &gdk_event_free);
    return next && (next->type == GDK_2BUTTON_PRESS || next->type == GDK_3BUTTON_PRESS) &&
           next->button.button == event.button;
}

// The back and forward buttons (8 and 9) reach the page as synthetic mouse
// events; WebKit would otherwise navigate on its own.
gboolean on_button_event(GtkWidget* widget, GdkEventButton* event, gpointer user) {
    auto kind = kind_of(event->type);
    auto record = static_cast<WebviewRef*>(user)->record();
    // Without a known kind or a record there is nothing to translate. Buttons 8 and 9 are
    // swallowed even then, so that WebKit does not navigate; the others pass through.
    if (!kind || !record) return event->button == 8 || event->button == 9;
    const bridge::NativeButtonEvent native{
        .kind = *kind,
        .button = event->button,
        .state = event->state,
        .multiple_press_follows =
            *kind == bridge::NativeButtonEvent::Kind::press && multiple_press_follows(*event),
        .x = event->x,
        .y = event->y,
    };
    // The button state lives in the record, not in this call, so it lasts from one event to the
    // next.
    auto translation = bridge::translate_button_event(record->extra_buttons, native);
    if (translation.event) {
        auto script = bridge::extra_button_script(*translation.event);
        // The length goes along, so the script needs no closing zero byte. No callback is given,
        // so a script that fails in the page is not noticed here.
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.data(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
    // Holds whether or not an event was sent to the page.
    return translation.consumed;
}

// Undecorated, resizable windows get edges that start the window manager's
// resize. With decorations (the main window) the handler does nothing.
std::optional<GdkWindowEdge> edge_at(GtkWindow* window, double x, double y) {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    // In a window of 800 by 600 at scale 1 the border is 5: a press at (3, 597) has 3 < 5 and 597
    // > 595, so it is the south-west corner. A press at x = 5 is already inside.
    const double border = 5.0 * gtk_widget_get_scale_factor(GTK_WIDGET(window));
    const bool left = x<border, right = x> width - border;
    const bool top = y<border, bottom = y> height - border;
    // Corners come before sides, as a point in a corner also meets the test of both its sides.
    if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
    if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
    if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
    if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (top) return GDK_WINDOW_EDGE_NORTH;
    if (bottom) return GDK_WINDOW_EDGE_SOUTH;
    if (left) return GDK_WINDOW_EDGE_WEST;
    if (right) return GDK_WINDOW_EDGE_EAST;
    return std::nullopt;
}

gboolean on_resize_press(GtkWidget* widget, GdkEvent* event, gpointer) {
    auto* window = GTK_WINDOW(gtk_widget_get_toplevel(widget));
    // A view outside any window gives itself as toplevel, which the first check turns away. A
    // maximized window is left alone as well.
    if (!GTK_IS_WINDOW(window) || gtk_window_get_decorated(window) ||
        !gtk_window_get_resizable(window) || gtk_window_is_maximized(window))
        return FALSE;
    // A touch has no button; it starts the drag as button 1.
    guint button = 1;
    if (event->type == GDK_BUTTON_PRESS) {
        button = event->button.button;
        if (button != 1) return FALSE;
    } else if (event->type != GDK_TOUCH_BEGIN) {
        return FALSE;
    }
    double x = 0, y = 0, root_x = 0, root_y = 0;
    // These coordinates are relative to the view's surface but get compared with the window's
    // size, which fits as long as the view fills the window. The drag itself needs root
    // coordinates.
    gdk_event_get_coords(event, &x, &y);
    gdk_event_get_root_coords(event, &root_x, &root_y);
    auto edge = edge_at(window, x, y);
    if (!edge) return FALSE;
    gtk_window_begin_resize_drag(window, *edge, static_cast<gint>(button),
                                 static_cast<gint>(root_x), static_cast<gint>(root_y),
                                 gdk_event_get_time(event));
    return TRUE;
}

}  // namespace

void connect_pointer_input(WebKitWebView* view, WebviewRef* ref) {
    // Double and triple presses come through this signal too, which is why kind_of looks at the
    // event's type. `ref` is passed as a bare pointer and has to live as long as the handlers stay
    // connected.
    g_signal_connect(view, "button-press-event", G_CALLBACK(guarded<on_button_event>), ref);
    g_signal_connect(view, "button-release-event", G_CALLBACK(guarded<on_button_event>), ref);
}

void connect_resize_edges(WebKitWebView* view) {
    // GDK delivers the kinds of events a widget has asked for, touches among them.
    gtk_widget_add_events(GTK_WIDGET(view), GDK_BUTTON_PRESS_MASK | GDK_TOUCH_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(guarded<on_resize_press>), nullptr);
    g_signal_connect(view, "touch-event", G_CALLBACK(guarded<on_resize_press>), nullptr);
}

}  // namespace morvik::shell
