/*
 * Builds icon-only buttons, using one name for both tooltip and accessibility; the dismiss button
 * is one of these with its relief removed.
 */
#include "shell/common/icon_button.hpp"

#include "i18n/translate.hpp"

namespace morvik::shell {

GtkWidget* icon_button(const char* icon, const char* name) {
    auto* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(button, name);
    // The name assistive technologies read: an icon says nothing.
    atk_object_set_name(gtk_widget_get_accessible(button), name);
    // Still a floating reference: the container it is packed into takes ownership.
    return button;
}

GtkWidget* dismiss_button() {
    auto* button = icon_button("window-close-symbolic", _("Dismiss"));
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    return button;
}

}  // namespace morvik::shell
