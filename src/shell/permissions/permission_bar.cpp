#include "shell/permissions/permission_bar.hpp"

#include <memory>
#include <string>
#include <vector>

#include "common/url.hpp"
#include "i18n/translate.hpp"
#include "permissions/notification_permissions.hpp"
#include "permissions/permission_decision.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/held_answers.hpp"
#include "shell/common/page_overlay.hpp"
#include "shell/common/top_bar.hpp"
#include "shell/permissions/notifications.hpp"

namespace morvik::shell {
namespace {

struct PermissionBar {
    WebKitWebView* view = nullptr;
    GtkWidget* bar = nullptr;
    GtkWidget* question = nullptr;
    GtkWidget* block = nullptr;
    GtkWidget* allow = nullptr;
    // The origin asked about, and its requests waiting for the user.
    std::string origin;
    std::vector<GObjectPtr<WebKitPermissionRequest>> waiting;
    HeldAnswers held;
};

void show_question(PermissionBar& p, const std::string& site) {
    gtk_label_set_text(GTK_LABEL(p.question), permissions::notification_question(site).c_str());
    gtk_info_bar_set_message_type(GTK_INFO_BAR(p.bar), GTK_MESSAGE_QUESTION);
    gtk_widget_show(p.allow);
    gtk_widget_show(p.block);
    p.held.hold({p.block, p.allow}, permissions::answer_delay);
    gtk_widget_show(p.bar);
}

permissions::Request kind_of(WebKitPermissionRequest* request) {
    using permissions::Request;
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Request::notifications;
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return Request::geolocation;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return Request::camera_or_microphone;
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return Request::device_info;
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return Request::pointer_lock;
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Request::clipboard;
    if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return Request::media_keys;
    if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return Request::website_data;
    return Request::other;
}

// The page's origin, and the name the bar gives it: only http and https
// pages have an origin that can be asked about and remembered.
struct PageOrigin {
    std::string origin;
    std::string site;
    bool usable = false;
};

PageOrigin origin_of(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    auto url = Url::parse(uri ? uri : "");
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || !url->host()) return {};
    return {url->origin(), permissions::site_name(*url), true};
}

void answer_all(PermissionBar& p, std::optional<permissions::Answer> answer) {
    auto waiting = std::move(p.waiting);
    p.waiting.clear();
    for (auto& request : waiting) {
        if (answer == permissions::Answer::allow)
            webkit_permission_request_allow(request.get());
        else
            webkit_permission_request_deny(request.get());
    }
    gtk_widget_hide(p.bar);
    p.origin.clear();
}

// The answer holds for this run; the user learns that it will not at the
// next start, once, in the bar that asked.
void say_not_saved(PermissionBar& p, const std::string& why) {
    // TRANSLATORS: %s is why the file could not be written, as the system
    // says it ("No space left on device").
    const std::string text = i18n::format(_("Morvik could not save this answer: %s"), {why});
    gtk_label_set_text(GTK_LABEL(p.question), text.c_str());
    gtk_info_bar_set_message_type(GTK_INFO_BAR(p.bar), GTK_MESSAGE_WARNING);
    gtk_widget_hide(p.allow);
    gtk_widget_hide(p.block);
    gtk_widget_show(p.bar);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer data) {
    auto& p = *static_cast<PermissionBar*>(data);
    const auto page = origin_of(view);
    auto& answers = notification_permissions_of(view);
    const bool asking = !p.waiting.empty() && p.origin == page.origin;
    const auto decision =
        permissions::decide(kind_of(request), page.usable, answers.answer_for(page.origin), asking);
    switch (decision) {
        case permissions::Decision::refuse:
            webkit_permission_request_deny(request);
            break;
        case permissions::Decision::grant:
            webkit_permission_request_allow(request);
            break;
        case permissions::Decision::ask:
            // A request of another origin than the one asked about (the page
            // moved on) replaces the question.
            answer_all(p, std::nullopt);
            p.origin = page.origin;
            show_question(p, page.site);
            [[fallthrough]];
        case permissions::Decision::wait:
            p.waiting.push_back(GObjectPtr<WebKitPermissionRequest>::retain(request));
            break;
    }
    return TRUE;
}

void answer_and_remember(PermissionBar& p, permissions::Answer answer) {
    // Kept for this run even when the file cannot be written.
    std::string why;
    const bool saved = notification_permissions_of(p.view).remember(p.origin, answer, &why);
    answer_all(p, answer);
    if (!saved) say_not_saved(p, why);
}

void on_allow(GtkButton*, gpointer data) {
    answer_and_remember(*static_cast<PermissionBar*>(data), permissions::Answer::allow);
}

void on_block(GtkButton*, gpointer data) {
    answer_and_remember(*static_cast<PermissionBar*>(data), permissions::Answer::block);
}

// Closed, the question goes unanswered: the page is refused this time and
// may ask again; nothing is remembered. (Closing the notice that an answer
// was not saved only puts it away.)
void on_close(GtkButton*, gpointer data) {
    answer_all(*static_cast<PermissionBar*>(data), std::nullopt);
}

// A new page in the web view: what the old one asked for goes unanswered.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& p = *static_cast<PermissionBar*>(data);
    if (event == WEBKIT_LOAD_COMMITTED && !p.waiting.empty()) answer_all(p, std::nullopt);
}

}  // namespace

void connect_permission_bar(WebKitWebView* view) {
    auto* p = attach_to(view, std::make_unique<PermissionBar>());
    p->view = view;
    p->question = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(p->question), 0);
    gtk_label_set_line_wrap(GTK_LABEL(p->question), TRUE);
    gtk_widget_set_hexpand(p->question, TRUE);
    p->block = gtk_button_new_with_label(_("Block"));
    p->allow = gtk_button_new_with_label(_("Allow"));
    const auto question = add_question_bar(GTK_WIDGET(view), p->question, {p->block, p->allow});
    p->bar = question.bar;

    g_signal_connect(p->block, "clicked", G_CALLBACK(guarded<on_block>), p);
    g_signal_connect(p->allow, "clicked", G_CALLBACK(guarded<on_allow>), p);
    g_signal_connect(question.close, "clicked", G_CALLBACK(guarded<on_close>), p);
    g_signal_connect(view, "permission-request", G_CALLBACK(guarded<on_permission_request>), p);
    g_signal_connect(view, "load-changed", G_CALLBACK(guarded<on_load_changed>), p);
}

}  // namespace morvik::shell
