/*
 * Wraps a page's content in an overlay with a column at its top for bars, and finds both again
 * from a widget inside. page_overlay leaves the column on the overlay under a key; top_bars_of
 * climbs to the overlay and reads it there. The styling helpers give a single widget its own CSS.
 */
#include "shell/page_overlay.hpp"

#include "shell/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

constexpr const char* top_bars_key = "morvik-top-bars";

constexpr const char* hanging_panel_css =
    "box { background-color: @theme_bg_color; border: 1px solid @borders;"
    " border-top-width: 0; border-radius: 0 0 6px 6px;"
    " box-shadow: 0 2px 4px alpha(black, 0.2); }";

}  // namespace

GtkWidget* page_overlay(GtkWidget* content) {
    auto* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), content);

    auto* bars = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_valign(bars, GTK_ALIGN_START);
    gtk_widget_set_halign(bars, GTK_ALIGN_FILL);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bars);
    // Clicks beside a bar reach the page; only the bars' own widgets take them.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), bars, TRUE);
    // A plain pointer with no reference: the overlay holds the column as its child.
    g_object_set_data(G_OBJECT(overlay), top_bars_key, bars);
    return overlay;
}

void style_with(GtkWidget* widget, const char* css) {
    GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
    // The style context takes its own reference, so the provider outlives this function. It styles
    // this widget alone, not its children.
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void style_as_hanging_panel(GtkWidget* panel) {
    style_with(panel, hanging_panel_css);
}

GtkOverlay* overlay_of(GtkWidget* inside) {
    // Finds the nearest overlay, which is `inside` itself if that is one.
    GtkWidget* overlay = gtk_widget_get_ancestor(inside, GTK_TYPE_OVERLAY);
    return overlay ? GTK_OVERLAY(overlay) : nullptr;
}

GtkBox* top_bars_of(GtkWidget* inside) {
    GtkOverlay* overlay = overlay_of(inside);
    if (!overlay) return nullptr;
    auto* bars = g_object_get_data(G_OBJECT(overlay), top_bars_key);
    // Null when the nearest overlay was not made by page_overlay.
    return bars ? GTK_BOX(bars) : nullptr;
}

}  // namespace morvik::shell
