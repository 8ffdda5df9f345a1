/*
 * Builds bars for the top of a page and ties their Esc key to a close button. A question bar is
 * assembled first and then goes through the same steps as any closable bar, which hide it, connect
 * the key and place it in the page overlay.
 */
#include "shell/common/top_bar.hpp"

#include "i18n/translate.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/icon_button.hpp"
#include "shell/common/page_overlay.hpp"

namespace morvik::shell {
namespace {

constexpr const char* top_strip_css =
    "box { background-color: @theme_bg_color;"
    " border-bottom: 1px solid alpha(currentColor, 0.2); }";

gboolean on_bar_key(GtkWidget*, GdkEventKey* event, gpointer close) {
    // Drops lock keys from the state: Esc with Caps Lock on still closes, while Shift+Esc passes
    // on.
    const guint modifiers =
        event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    if (event->keyval != GDK_KEY_Escape || modifiers != 0) return FALSE;
    // Emits the button's own signal, so Esc runs whatever handlers are connected to `close`.
    gtk_button_clicked(GTK_BUTTON(close));
    return TRUE;
}

}  // namespace

GtkWidget* close_button() {
    auto* button = icon_button("window-close-symbolic", _("Close"));
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    return button;
}

void close_on_escape(GtkWidget* bar, GtkWidget* close) {
    // Tied to the life of `close` too, so the handler is not called with a freed button.
    g_signal_connect_object(bar, "key-press-event", G_CALLBACK(guarded<on_bar_key>), close,
                            GConnectFlags{});
}

void style_as_top_strip(GtkWidget* bar) {
    style_with(bar, top_strip_css);
}

bool add_closable_top_bar(GtkWidget* inside, GtkWidget* bar, GtkWidget* close) {
    // Must come before the no-show-all flag, which would make this call do nothing. With the
    // children marked visible, showing the bar alone later brings it up whole.
    gtk_widget_show_all(bar);
    gtk_widget_hide(bar);
    // The window shows all its widgets at once; the bar waits to be asked.
    gtk_widget_set_no_show_all(bar, TRUE);
    close_on_escape(bar, close);
    return add_top_bar(inside, bar);
}

// The widgets are returned even when no overlay was found, so `placed` has to be checked.
QuestionBar add_question_bar(GtkWidget* inside, GtkWidget* texts,
                             std::initializer_list<GtkWidget*> answers) {
    QuestionBar q;
    q.bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(q.bar), GTK_MESSAGE_QUESTION);
    q.close = close_button();
    auto* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(q.bar));
    gtk_box_pack_start(GTK_BOX(content), texts, TRUE, TRUE, 0);
    auto pack = [content](GtkWidget* button) {
        gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
        gtk_box_pack_start(GTK_BOX(content), button, FALSE, FALSE, 0);
    };
    for (GtkWidget* button : answers) pack(button);
    pack(q.close);
    // Comes last because the show-all inside reaches only children already packed.
    q.placed = add_closable_top_bar(inside, q.bar, q.close);
    return q;
}

}  // namespace morvik::shell
