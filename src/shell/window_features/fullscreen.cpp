#include "shell/window_features/fullscreen.hpp"

#include <memory>
#include <utility>

#include "i18n/translate.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/page_overlay.hpp"
#include "shell/common/window_page.hpp"

namespace morvik::shell {
namespace {

constexpr const char* page_fullscreen_hint = N_("Press Esc to leave full screen");
constexpr const char* window_fullscreen_hint = N_("Press F11 to leave full screen");
constexpr const char* hint_key = "morvik-fullscreen-hint";
constexpr guint hint_seconds = 3;
// Dark and large enough to read over any page, as full-screen hints are.
constexpr const char* hint_css =
    "box { background-color: rgba(20, 20, 20, 0.82); border-radius: 10px;"
    " padding: 14px 22px; }";
constexpr const char* hint_label_css = "label { color: white; font-size: 15pt; }";

struct FullscreenHint {
    GtkWidget* hint = nullptr;
    GtkLabel* label = nullptr;
    guint timer = 0;

    FullscreenHint() = default;
    FullscreenHint(const FullscreenHint&) = delete;
    FullscreenHint& operator=(const FullscreenHint&) = delete;
    ~FullscreenHint() {
        if (timer) g_source_remove(timer);
    }
};

gboolean on_hint_over(gpointer data) {
    auto& h = *static_cast<FullscreenHint*>(data);
    h.timer = 0;
    gtk_widget_hide(h.hint);
    return G_SOURCE_REMOVE;
}

void show_hint(FullscreenHint& h, const char* text) {
    gtk_label_set_text(h.label, _(text));
    gtk_widget_show(h.hint);
    if (h.timer) g_source_remove(h.timer);
    h.timer = g_timeout_add_seconds(hint_seconds, guarded<on_hint_over>, &h);
}

void hide_hint(FullscreenHint& h) {
    if (h.timer) g_source_remove(std::exchange(h.timer, 0));
    gtk_widget_hide(h.hint);
}

FullscreenHint* hint_of(GtkWindow* window) {
    WebKitWebView* view = window_page(window);
    return view ? static_cast<FullscreenHint*>(g_object_get_data(G_OBJECT(view), hint_key))
                : nullptr;
}

// WebKit makes the window full screen itself; the hint only tells the way out.
gboolean on_enter_fullscreen(WebKitWebView*, gpointer data) {
    show_hint(*static_cast<FullscreenHint*>(data), page_fullscreen_hint);
    return FALSE;
}

gboolean on_leave_fullscreen(WebKitWebView*, gpointer data) {
    hide_hint(*static_cast<FullscreenHint*>(data));
    return FALSE;
}

}  // namespace

bool is_fullscreen(GtkWindow* window) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN);
}

void toggle_fullscreen(GtkWindow* window) {
    if (!gtk_widget_get_window(GTK_WIDGET(window))) return;
    FullscreenHint* hint = hint_of(window);
    if (is_fullscreen(window)) {
        gtk_window_unfullscreen(window);
        if (hint) hide_hint(*hint);
    } else {
        gtk_window_fullscreen(window);
        if (hint) show_hint(*hint, window_fullscreen_hint);
    }
}

void connect_fullscreen_hint(WebKitWebView* view, GtkOverlay* overlay) {
    auto* h = attach_to(view, hint_key, std::make_unique<FullscreenHint>());
    auto* label = gtk_label_new(_(page_fullscreen_hint));
    h->label = GTK_LABEL(label);
    h->hint = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(h->hint), label);
    style_with(h->hint, hint_css);
    style_with(label, hint_label_css);
    gtk_widget_set_halign(h->hint, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(h->hint, GTK_ALIGN_START);
    gtk_widget_set_margin_top(h->hint, 24);
    gtk_widget_show_all(h->hint);
    gtk_widget_hide(h->hint);
    gtk_widget_set_no_show_all(h->hint, TRUE);
    gtk_overlay_add_overlay(overlay, h->hint);
    gtk_overlay_set_overlay_pass_through(overlay, h->hint, TRUE);

    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(guarded<on_enter_fullscreen>), h);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(guarded<on_leave_fullscreen>), h);
}

}  // namespace morvik::shell
