#include "shell/common/page_overlay.hpp"

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

// The box at the overlay's top that holds the bars; owned by the overlay's
// widget tree.
struct TopBars {
    GtkWidget* box;
};

void destroy_bar(GtkWidget*, gpointer bar) {
    gtk_widget_destroy(GTK_WIDGET(bar));
}

}  // namespace

GtkWidget* page_overlay(GtkWidget* content) {
    auto* overlay = gtk_overlay_new();
    auto* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    auto* top_bars = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), top_bars, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), content, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(overlay), column);
    attach_to(overlay, std::make_unique<TopBars>(TopBars{top_bars}));
    return overlay;
}

GtkOverlay* overlay_of(GtkWidget* inside) {
    GtkWidget* overlay = gtk_widget_get_ancestor(inside, GTK_TYPE_OVERLAY);
    return overlay ? GTK_OVERLAY(overlay) : nullptr;
}

bool add_top_bar(GtkWidget* inside, GtkWidget* bar) {
    GtkOverlay* overlay = overlay_of(inside);
    if (!overlay) return false;
    auto* top_bars = state_of<TopBars>(overlay);
    if (!top_bars) return false;
    gtk_box_pack_start(GTK_BOX(top_bars->box), bar, FALSE, FALSE, 0);
    // A bar serves the page of `inside` and goes with it: its handlers hold
    // state that web view owns, and a window whose page closed stays.
    g_signal_connect_object(inside, "destroy", G_CALLBACK(guarded<destroy_bar>), bar,
                            GConnectFlags{});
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
