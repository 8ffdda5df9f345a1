#include "shell/common/page_overlay.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

constexpr const char* top_bars_key = "morvik-top-bars";

constexpr const char* hanging_panel_css =
    "box { background-color: @theme_bg_color; border: 1px solid alpha(currentColor, 0.25);"
    " border-top-width: 0; border-radius: 0 0 6px 6px;"
    " box-shadow: 0 2px 4px alpha(black, 0.2); }";

// The bars at the top of the page, top first. Each is an overlay child of
// its own, sized to itself: an overlay child's window is painted over the
// page wherever it reaches, so a column holding the bars would hide the page
// beside a narrow bar.
struct TopBars {
    std::vector<GtkWidget*> bars;
};

// Places a bar below the visible bars before it, as wide as its alignment
// says; other overlay children keep GTK's placing.
gboolean on_child_position(GtkOverlay* overlay, GtkWidget* widget, GdkRectangle* allocation,
                           gpointer data) {
    const auto& top = *static_cast<TopBars*>(data);
    const auto it = std::find(top.bars.begin(), top.bars.end(), widget);
    if (it == top.bars.end()) return FALSE;
    int y = 0;
    for (auto before = top.bars.begin(); before != it; ++before) {
        if (!gtk_widget_get_visible(*before)) continue;
        GtkRequisition size;
        gtk_widget_get_preferred_size(*before, nullptr, &size);
        y += size.height;
    }
    const int width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
    GtkRequisition size;
    gtk_widget_get_preferred_size(widget, nullptr, &size);
    allocation->y = y;
    allocation->height = size.height;
    // Start and end are the reading direction's: right to left, a bar
    // aligned to the end hangs on the left.
    auto halign = gtk_widget_get_halign(widget);
    if (gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL) {
        if (halign == GTK_ALIGN_END)
            halign = GTK_ALIGN_START;
        else if (halign == GTK_ALIGN_START || halign == GTK_ALIGN_BASELINE)
            halign = GTK_ALIGN_END;
    }
    switch (halign) {
        case GTK_ALIGN_FILL:
            allocation->x = 0;
            allocation->width = width;
            break;
        case GTK_ALIGN_END:
            allocation->width = std::min(size.width, width);
            allocation->x = width - allocation->width;
            break;
        case GTK_ALIGN_CENTER:
            allocation->width = std::min(size.width, width);
            allocation->x = (width - allocation->width) / 2;
            break;
        case GTK_ALIGN_START:
        case GTK_ALIGN_BASELINE:
            allocation->x = 0;
            allocation->width = std::min(size.width, width);
            break;
    }
    return TRUE;
}

}  // namespace

GtkWidget* page_overlay(GtkWidget* content) {
    auto* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), content);
    auto* top = attach_to(overlay, top_bars_key, std::make_unique<TopBars>());
    g_signal_connect(overlay, "get-child-position", G_CALLBACK(guarded<on_child_position>), top);
    return overlay;
}

GtkOverlay* overlay_of(GtkWidget* inside) {
    GtkWidget* overlay = gtk_widget_get_ancestor(inside, GTK_TYPE_OVERLAY);
    return overlay ? GTK_OVERLAY(overlay) : nullptr;
}

bool add_top_bar(GtkWidget* inside, GtkWidget* bar) {
    GtkOverlay* overlay = overlay_of(inside);
    if (!overlay) return false;
    auto* top = static_cast<TopBars*>(g_object_get_data(G_OBJECT(overlay), top_bars_key));
    if (!top) return false;
    top->bars.push_back(bar);
    gtk_widget_set_valign(bar, GTK_ALIGN_START);
    gtk_overlay_add_overlay(overlay, bar);
    return true;
}

void style_with(GtkWidget* widget, const char* css) {
    GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void style_as_hanging_panel(GtkWidget* panel) {
    style_with(panel, hanging_panel_css);
}

}  // namespace morvik::shell
