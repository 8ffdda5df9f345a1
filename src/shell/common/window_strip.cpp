/*
 * Holds a box through a reference of its own, packs it hidden into a window, and at the end
 * destroys it only if the window has not begun to do so.
 */
#include "shell/common/window_strip.hpp"

#include "shell/common/c_callback.hpp"

namespace morvik::shell {

WindowStrip::WindowStrip()
    : strip_(GObjectPtr<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))) {
    // Packed first, so that it stays above what is later packed from the start.
    gtk_box_pack_start(box(), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
}

WindowStrip::~WindowStrip() {
    // Disconnected first, so that destroying the strip below does not call back into this object.
    if (destroy_handler_) g_signal_handler_disconnect(strip_.get(), destroy_handler_);
    // Our own reference keeps the widget valid to ask, even after the window destroyed it.
    GtkWidget* parent = gtk_widget_get_parent(strip_.get());
    if (!gone_ && parent && !gtk_widget_in_destruction(parent)) gtk_widget_destroy(strip_.get());
}

void WindowStrip::pack_at_end(GtkBox* window_box) {
    GtkWidget* strip = strip_.get();
    gtk_widget_show_all(strip);
    gtk_widget_set_no_show_all(strip, TRUE);
    gtk_widget_hide(strip);
    gtk_box_pack_end(window_box, strip, FALSE, FALSE, 0);
    destroy_handler_ = g_signal_connect(strip, "destroy", G_CALLBACK(guarded<on_destroyed>), this);
}

void WindowStrip::on_destroyed(GtkWidget*, gpointer self) {
    static_cast<WindowStrip*>(self)->gone_ = true;
}

}  // namespace morvik::shell
