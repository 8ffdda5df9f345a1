#include "shell/common/top_bar.hpp"

#include "i18n/translate.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/page_overlay.hpp"

namespace morvik::shell {
namespace {

constexpr const char* top_strip_css =
    "box { background-color: @theme_bg_color;"
    " border-bottom: 1px solid alpha(currentColor, 0.2); }";

gboolean on_bar_key(GtkWidget*, GdkEventKey* event, gpointer close) {
    const guint modifiers =
        event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    if (event->keyval != GDK_KEY_Escape || modifiers != 0) return FALSE;
    gtk_button_clicked(GTK_BUTTON(close));
    return TRUE;
}

}  // namespace

GtkWidget* close_button() {
    auto* button = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_set_tooltip_text(button, _("Close"));
    // What a screen reader says of a button that shows only an icon.
    atk_object_set_name(gtk_widget_get_accessible(button), _("Close"));
    return button;
}

void close_on_escape(GtkWidget* bar, GtkWidget* close) {
    g_signal_connect_object(bar, "key-press-event", G_CALLBACK(guarded<on_bar_key>), close,
                            GConnectFlags{});
}

void style_as_top_strip(GtkWidget* bar) {
    style_with(bar, top_strip_css);
}

}  // namespace morvik::shell
