/*
 * Moves a window in and out of full screen and shows a hint naming the key that leaves it, for the
 * window's own full screen as well as the page's. Both share one hint and one timer, kept in a
 * struct attached to the web view. On the way out, WebKit's full-screen setting is switched off
 * and the page's user activation withdrawn; on_input switches the setting on again at the next
 * press that counts as activation.
 */
#include "shell/window_features/fullscreen.hpp"

#include <memory>
#include <utility>

#include "i18n/translate.hpp"
#include "shell/activation/user_activation.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/page_overlay.hpp"
#include "shell/common/window_page.hpp"

namespace morvik::shell {
namespace {

// N_ just marks the texts for translation; the lookup happens where they are shown.
constexpr const char* page_fullscreen_hint = N_("Press Esc to leave full screen");
constexpr const char* window_fullscreen_hint = N_("Press F11 to leave full screen");
constexpr guint hint_seconds = 3;
// Dark and large enough to read over any page, as full-screen hints are.
constexpr const char* hint_css =
    "box { background-color: rgba(20, 20, 20, 0.82); border-radius: 10px;"
    " padding: 14px 22px; }";
constexpr const char* hint_label_css = "label { color: white; font-size: 15pt; }";

struct FullscreenHint {
    GtkWidget* hint = nullptr;
    GtkLabel* label = nullptr;
    // The id of the running timeout, or 0 when none runs. Code that ends the timeout has to reset
    // or replace it, as removing an id that is gone makes GLib complain.
    guint timer = 0;

    FullscreenHint() = default;
    FullscreenHint(const FullscreenHint&) = delete;
    FullscreenHint& operator=(const FullscreenHint&) = delete;
    // The timeout holds a bare pointer to this struct and must not outlive it. Copies are ruled
    // out because two of them would remove the same timeout.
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

// Shown again while still up, the hint changes its text and starts its time over: shown at 0 s and
// again at 2 s, it goes at about 5 s, not 3.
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
    return state_of<FullscreenHint>(view);
}

// WebKit makes the window full screen itself; the hint only tells the way out.
gboolean on_enter_fullscreen(WebKitWebView*, gpointer data) {
    show_hint(*static_cast<FullscreenHint*>(data), page_fullscreen_hint);
    // FALSE lets WebKit carry on; TRUE would keep the page out of full screen.
    return FALSE;
}

gboolean on_leave_fullscreen(WebKitWebView* view, gpointer data) {
    keep_page_out_of_fullscreen(view);
    hide_hint(*static_cast<FullscreenHint*>(data));
    return FALSE;
}

// The user's next press meant for the page lets it ask for full screen
// again. Connected before WebKit's own handling, so the page's handler of
// that press already may.
gboolean on_input(GtkWidget* widget, GdkEvent* event, gpointer) {
    if (activation::activates(input_of(event))) {
        WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget));
        if (!webkit_settings_get_enable_fullscreen(settings))
            webkit_settings_set_enable_fullscreen(settings, TRUE);
    }
    return FALSE;
}

}  // namespace

void keep_page_out_of_fullscreen(WebKitWebView* view) {
    // toggle_fullscreen passes the window's page on unchecked, so null has to be accepted here.
    if (!view) return;
    withdraw_user_activation(view);
    // The setting belongs to the WebKitSettings object, so views that share one would be switched
    // together.
    webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(view), FALSE);
}

bool is_fullscreen(GtkWindow* window) {
    // A window not yet realized has no surface and counts as not full screen. The state is what
    // the window system last reported, so it can lag behind a request just made.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN);
}

void toggle_fullscreen(GtkWindow* window) {
    if (!gtk_widget_get_window(GTK_WIDGET(window))) return;
    FullscreenHint* hint = hint_of(window);
    if (is_fullscreen(window)) {
        // Done before the window changes, so that the page cannot ask for full screen again in
        // answer to its new size.
        keep_page_out_of_fullscreen(window_page(window));
        gtk_window_unfullscreen(window);
        if (hint) hide_hint(*hint);
    } else {
        gtk_window_fullscreen(window);
        if (hint) show_hint(*hint, window_fullscreen_hint);
    }
}

void connect_fullscreen_hint(WebKitWebView* view, GtkOverlay* overlay) {
    auto* h = attach_to(view, std::make_unique<FullscreenHint>());
    auto* label = gtk_label_new(_(page_fullscreen_hint));
    h->label = GTK_LABEL(label);
    h->hint = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(h->hint), label);
    style_with(h->hint, hint_css);
    style_with(label, hint_label_css);
    gtk_widget_set_halign(h->hint, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(h->hint, GTK_ALIGN_START);
    gtk_widget_set_margin_top(h->hint, 24);
    // The order matters: show_all makes the label visible inside the box, then the box alone is
    // hidden. With no_show_all set earlier, show_all would skip the box; set last, it keeps a
    // later show_all on the window from bringing the hint up.
    gtk_widget_show_all(h->hint);
    gtk_widget_hide(h->hint);
    gtk_widget_set_no_show_all(h->hint, TRUE);
    gtk_overlay_add_overlay(overlay, h->hint);
    // Clicks on the hint go through to the page beneath it.
    gtk_overlay_set_overlay_pass_through(overlay, h->hint, TRUE);

    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(guarded<on_enter_fullscreen>), h);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(guarded<on_leave_fullscreen>), h);
    for (const char* signal : {"button-press-event", "key-press-event", "touch-event"})
        g_signal_connect(view, signal, G_CALLBACK(guarded<on_input>), nullptr);
}

}  // namespace morvik::shell
