#include "shell/window_features/fullscreen.hpp"

#include <memory>
#include <utility>

#include "i18n/translate.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/page_overlay.hpp"

namespace morvik::shell {
namespace {

constexpr const char* fullscreen_hint_text = N_("Press Esc to leave full screen");
constexpr guint hint_seconds = 3;
// Dark and large enough to read over any page, as full-screen hints are.
constexpr const char* hint_css =
    "box { background-color: rgba(20, 20, 20, 0.82); border-radius: 10px;"
    " padding: 14px 22px; }";
constexpr const char* hint_label_css = "label { color: white; font-size: 15pt; }";

struct FullscreenHint {
    GtkWidget* hint = nullptr;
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

// WebKit makes the window full screen itself; the hint only tells the way out.
gboolean on_enter_fullscreen(WebKitWebView*, gpointer data) {
    auto& h = *static_cast<FullscreenHint*>(data);
    gtk_widget_show(h.hint);
    if (h.timer) g_source_remove(h.timer);
    h.timer = g_timeout_add_seconds(hint_seconds, guarded<on_hint_over>, &h);
    return FALSE;
}

gboolean on_leave_fullscreen(WebKitWebView*, gpointer data) {
    auto& h = *static_cast<FullscreenHint*>(data);
    if (h.timer) g_source_remove(std::exchange(h.timer, 0));
    gtk_widget_hide(h.hint);
    return FALSE;
}

}  // namespace

void toggle_fullscreen(GtkWindow* window) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (!surface) return;
    if (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN)
        gtk_window_unfullscreen(window);
    else
        gtk_window_fullscreen(window);
}

void connect_fullscreen_hint(WebKitWebView* view, GtkOverlay* overlay) {
    auto* h = attach_to(view, "morvik-fullscreen-hint", std::make_unique<FullscreenHint>());
    auto* label = gtk_label_new(_(fullscreen_hint_text));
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
