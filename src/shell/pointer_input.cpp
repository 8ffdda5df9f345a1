/*
 * Routes mouse and touch input on a web view before WebKit handles it. One path takes buttons 8
 * and 9, updates the held bits kept in the view's record and runs a script in the page that stands
 * for the event. The other turns a press near the border of an undecorated window into a window
 * manager resize. Both listen to button presses, but their order does not matter: one acts only on
 * buttons 8 and 9, the other only on button 1.
 */
#include "shell/pointer_input.hpp"

#include <optional>

#include "bridge/page_scripts.hpp"

namespace morvik::shell {
namespace {

// The back and forward buttons (8 and 9) reach the page as synthetic mouse
// events; WebKit would otherwise navigate on its own.
unsigned button_bit(guint button) {
    // GTK numbers the middle button 2 and the right one 3, while the mask follows the DOM's
    // buttons order, right 2 and middle 4, hence the swapped cases.
    switch (button) {
        case 1:
            return 1;
        case 3:
            return 2;
        case 2:
            return 4;
        case 8:
            return 8;
        case 9:
            return 16;
        default:
            return 0;
    }
}

gboolean on_button_event(GtkWidget* widget, GdkEventButton* event, gpointer user) {
    if (event->button != 8 && event->button != 9) return FALSE;
    // GDK also sends double and triple press events after the plain presses; they are swallowed
    // here so that one click is not reported twice.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    auto* record = static_cast<WebviewRef*>(user)->record();
    if (!record) return TRUE;
    const bool press = event->type == GDK_BUTTON_PRESS;
    if (press)
        record->held_extra_buttons |= button_bit(event->button);
    else
        record->held_extra_buttons &= ~button_bit(event->button);
    // GDK's state has masks only for buttons 1 to 5, so back and forward come from the record and
    // the rest from the event. Pressing back with the left button down gives 8 | 1 = 9; releasing
    // back then leaves 1.
    unsigned held = record->held_extra_buttons;
    auto state = event->state;
    if (state & GDK_BUTTON1_MASK) held |= 1;
    if (state & GDK_BUTTON3_MASK) held |= 2;
    if (state & GDK_BUTTON2_MASK) held |= 4;
    bridge::ExtraButtonEvent synthetic{
        .press = press,
        .hardware_button = event->button,
        .held_buttons = held,
        .click_count = 1,
        .x = event->x,
        .y = event->y,
        .screen_x = event->x,
        .screen_y = event->y,
        .ctrl = (state & GDK_CONTROL_MASK) != 0,
        .super = (state & GDK_SUPER_MASK) != 0,
        .shift = (state & GDK_SHIFT_MASK) != 0,
        .alt = (state & GDK_MOD1_MASK) != 0,
    };
    auto script = bridge::extra_button_script(synthetic);
    // The length is passed explicitly, and without a callback the script's result is dropped.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return TRUE;
}

// Undecorated, resizable windows get edges that start the window manager's
// resize. With decorations (the main window) the handler does nothing.
std::optional<GdkWindowEdge> edge_at(GtkWindow* window, double x, double y) {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    const double border = 5.0 * gtk_widget_get_scale_factor(GTK_WIDGET(window));
    const bool left = x<border, right = x> width - border;
    const bool top = y<border, bottom = y> height - border;
    // Corners are tested first, or a side would win. In an 800 by 600 window at scale 1 the border
    // is 5, so (3, 2) is north-west and (3, 300) is west.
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
    if (!GTK_IS_WINDOW(window) || gtk_window_get_decorated(window) ||
        !gtk_window_get_resizable(window) || gtk_window_is_maximized(window))
        return FALSE;
    // A touch has no button number, so it starts the drag as button 1.
    guint button = 1;
    if (event->type == GDK_BUTTON_PRESS) {
        button = event->button.button;
        if (button != 1) return FALSE;
    } else if (event->type != GDK_TOUCH_BEGIN) {
        return FALSE;
    }
    double x = 0, y = 0, root_x = 0, root_y = 0;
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
    // Press and release share one handler; without the release, a held bit would never be cleared.
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_event), ref);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_event), ref);
}

void connect_resize_edges(WebKitWebView* view) {
    gtk_widget_add_events(GTK_WIDGET(view), GDK_BUTTON_PRESS_MASK | GDK_TOUCH_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_resize_press), nullptr);
    g_signal_connect(view, "touch-event", G_CALLBACK(on_resize_press), nullptr);
}

}  // namespace morvik::shell
