#include "shell/common/page_overlay.hpp"

#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

constexpr const char* top_bars_key = "morvik-top-bars";

}  // namespace

GtkWidget* page_overlay(GtkWidget* content) {
    auto* overlay = gtk_overlay_new();
    auto* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    auto* top_bars = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), top_bars, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), content, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(overlay), column);
    g_object_set_data(G_OBJECT(overlay), top_bars_key, top_bars);
    return overlay;
}

GtkOverlay* overlay_of(GtkWidget* inside) {
    GtkWidget* overlay = gtk_widget_get_ancestor(inside, GTK_TYPE_OVERLAY);
    return overlay ? GTK_OVERLAY(overlay) : nullptr;
}

bool add_top_bar(GtkWidget* inside, GtkWidget* bar) {
    GtkOverlay* overlay = overlay_of(inside);
    if (!overlay) return false;
    auto* top_bars = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(overlay), top_bars_key));
    if (!top_bars) return false;
    gtk_box_pack_start(GTK_BOX(top_bars), bar, FALSE, FALSE, 0);
    return true;
}

void style_with(GtkWidget* widget, const char* css) {
    GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace morvik::shell
