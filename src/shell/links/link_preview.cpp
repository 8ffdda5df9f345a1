#include "shell/links/link_preview.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "links/link_preview.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/page_overlay.hpp"

namespace morvik::shell {
namespace {

// A small panel with the theme's colours and a border, so that it reads over
// any page, as browsers' link previews do.
constexpr const char* panel_css =
    "box { background-color: @theme_bg_color; color: @theme_fg_color;"
    " border: 1px solid alpha(currentColor, 0.25); border-left-width: 0;"
    " border-bottom-width: 0; border-radius: 0 6px 0 0; padding: 3px 8px; }";

struct LinkPreview {
    WebKitWebView* view = nullptr;
    GtkWidget* panel = nullptr;
    GtkLabel* label = nullptr;
};

void hide(LinkPreview& p) {
    gtk_widget_hide(p.panel);
}

void on_mouse_target_changed(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
    auto& p = *static_cast<LinkPreview*>(data);
    const char* uri = webkit_hit_test_result_context_is_link(hit)
                          ? webkit_hit_test_result_get_link_uri(hit)
                          : nullptr;
    const std::string shown = links::link_preview(uri ? uri : "");
    if (shown.empty()) return hide(p);
    gtk_label_set_text(p.label, shown.c_str());
    gtk_widget_show(p.panel);
}

gboolean on_leave(GtkWidget*, GdkEventCrossing*, gpointer data) {
    hide(*static_cast<LinkPreview*>(data));
    return FALSE;
}

// The panel stands on the web view's bottom edge, at its left, at most half
// as wide as the page: wherever the web view is in the window, so that the
// bars above and below it stay clear.
gboolean on_child_position(GtkOverlay* overlay, GtkWidget* widget, GdkRectangle* allocation,
                           gpointer view) {
    auto* preview = state_of<LinkPreview>(view);
    if (!preview || widget != preview->panel) return FALSE;
    auto& p = *preview;
    int x = 0;
    int y = 0;
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(p.view), GTK_WIDGET(overlay), 0, 0, &x, &y))
        return FALSE;
    const int width = gtk_widget_get_allocated_width(GTK_WIDGET(p.view));
    const int height = gtk_widget_get_allocated_height(GTK_WIDGET(p.view));
    GtkRequisition minimum;
    GtkRequisition natural;
    gtk_widget_get_preferred_size(widget, &minimum, &natural);
    allocation->width = std::max(minimum.width, std::min(natural.width, width / 2));
    allocation->height = std::min(natural.height, height);
    allocation->x = x;
    allocation->y = y + height - allocation->height;
    return TRUE;
}

}  // namespace

void connect_link_preview(WebKitWebView* view, GtkOverlay* overlay) {
    auto* p = attach_to(view, std::make_unique<LinkPreview>());
    p->view = view;
    auto* label = gtk_label_new(nullptr);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
    p->label = GTK_LABEL(label);
    p->panel = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(p->panel), label);
    style_with(p->panel, panel_css);
    gtk_widget_show_all(p->panel);
    gtk_widget_hide(p->panel);
    gtk_widget_set_no_show_all(p->panel, TRUE);
    gtk_overlay_add_overlay(overlay, p->panel);
    // The pointer goes on to the page under it.
    gtk_overlay_set_overlay_pass_through(overlay, p->panel, TRUE);

    // The overlay may outlast the web view (window.close()): the handler goes
    // with the web view.
    g_signal_connect_object(overlay, "get-child-position", G_CALLBACK(guarded<on_child_position>),
                            view, GConnectFlags{});
    g_signal_connect(view, "mouse-target-changed", G_CALLBACK(guarded<on_mouse_target_changed>), p);
    g_signal_connect(view, "leave-notify-event", G_CALLBACK(guarded<on_leave>), p);
}

}  // namespace morvik::shell
