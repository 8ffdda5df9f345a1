#include "shell/links/handoff_bar.hpp"

#include <memory>
#include <utility>

#include "i18n/translate.hpp"
#include "links/handoff.hpp"
#include "permissions/permission_decision.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/desktop.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/page_overlay.hpp"
#include "shell/common/top_bar.hpp"
#include "shell/notices/notice_bar.hpp"

namespace morvik::shell {
namespace {

// Long enough to tell one program or address from another.
constexpr std::size_t longest_program_name = 80;
constexpr std::size_t longest_shown_address = 300;

struct HandoffBar {
    WebKitWebView* view = nullptr;
    GtkWidget* bar = nullptr;
    GtkWidget* question = nullptr;
    GtkWidget* address = nullptr;
    GtkWidget* cancel = nullptr;
    GtkWidget* open = nullptr;
    // What Open starts: the program the question names, with this address.
    GObjectPtr<GAppInfo> program;
    std::string uri;
    guint answer_timer = 0;

    HandoffBar() = default;
    HandoffBar(const HandoffBar&) = delete;
    HandoffBar& operator=(const HandoffBar&) = delete;
    ~HandoffBar() {
        if (answer_timer) g_source_remove(answer_timer);
    }
};

HandoffBar* bar_of(WebKitWebView* view) {
    return state_of<HandoffBar>(view);
}

void set_answerable(HandoffBar& h, bool answerable) {
    for (GtkWidget* button : {h.cancel, h.open}) gtk_widget_set_sensitive(button, answerable);
}

gboolean on_answerable(gpointer data) {
    auto& h = *static_cast<HandoffBar*>(data);
    h.answer_timer = 0;
    set_answerable(h, true);
    return G_SOURCE_REMOVE;
}

void close_question(HandoffBar& h) {
    if (h.answer_timer) g_source_remove(std::exchange(h.answer_timer, 0));
    h.program.reset();
    h.uri.clear();
    gtk_widget_hide(h.bar);
}

// Cancel, the close button and Esc start nothing.
void on_cancel(GtkButton*, gpointer data) {
    close_question(*static_cast<HandoffBar*>(data));
}

void on_open(GtkButton*, gpointer data) {
    auto& h = *static_cast<HandoffBar*>(data);
    auto program = std::move(h.program);
    const std::string uri = std::exchange(h.uri, {});
    close_question(h);
    if (!program) return;
    if (auto opened = open_with(GTK_WIDGET(h.view), program.get(), uri); !opened)
        show_notice(h.view, opened.error());
}

// A new page in the web view: the one that asked is gone, and so is its
// question.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& h = *static_cast<HandoffBar*>(data);
    if (event == WEBKIT_LOAD_COMMITTED && h.program) close_question(h);
}

}  // namespace

void connect_handoff_bar(WebKitWebView* view) {
    auto* h = attach_to(view, std::make_unique<HandoffBar>());
    h->view = view;
    h->bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(h->bar), GTK_MESSAGE_QUESTION);
    auto* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(texts, TRUE);
    h->question = gtk_label_new("");
    h->address = gtk_label_new("");
    for (GtkWidget* label : {h->question, h->address}) {
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
        gtk_box_pack_start(GTK_BOX(texts), label, FALSE, FALSE, 0);
    }
    // The buttons are the content's own, packed in the order they show, so
    // that Tab and a screen reader meet them as the eye does.
    h->cancel = gtk_button_new_with_label(_("Cancel"));
    h->open = gtk_button_new_with_label(_("Open"));
    gtk_widget_set_can_default(h->cancel, TRUE);
    auto* closer = close_button();
    auto* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(h->bar));
    gtk_box_pack_start(GTK_BOX(content), texts, TRUE, TRUE, 0);
    for (GtkWidget* button : {h->cancel, h->open, closer}) {
        gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
        gtk_box_pack_start(GTK_BOX(content), button, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(h->bar);
    gtk_widget_hide(h->bar);
    gtk_widget_set_no_show_all(h->bar, TRUE);
    add_top_bar(GTK_WIDGET(view), h->bar);

    g_signal_connect(h->cancel, "clicked", G_CALLBACK(guarded<on_cancel>), h);
    g_signal_connect(h->open, "clicked", G_CALLBACK(guarded<on_open>), h);
    g_signal_connect(closer, "clicked", G_CALLBACK(guarded<on_cancel>), h);
    close_on_escape(h->bar, closer);
    g_signal_connect(view, "load-changed", G_CALLBACK(guarded<on_load_changed>), h);
}

bool ask_handoff(WebKitWebView* view, GAppInfo* program, const std::string& uri) {
    HandoffBar* h = bar_of(view);
    if (!h || !program) return false;
    h->program = GObjectPtr<GAppInfo>::retain(program);
    h->uri = uri;
    const char* name = g_app_info_get_display_name(program);
    gtk_label_set_text(
        GTK_LABEL(h->question),
        links::open_question(links::shortened(name ? name : "", longest_program_name)).c_str());
    gtk_label_set_text(GTK_LABEL(h->address), links::shortened(uri, longest_shown_address).c_str());
    // The page chooses when the bar comes, so it could bring it under a
    // click meant for the page: the answers take clicks only once the bar
    // has been there a moment, as the notification bar's do.
    set_answerable(*h, false);
    if (h->answer_timer) g_source_remove(h->answer_timer);
    h->answer_timer = g_timeout_add(static_cast<guint>(permissions::answer_delay.count()),
                                    guarded<on_answerable>, h);
    gtk_widget_show(h->bar);
    // Enter in the bar takes the answer that starts nothing.
    gtk_widget_grab_default(h->cancel);
    return true;
}

}  // namespace morvik::shell
