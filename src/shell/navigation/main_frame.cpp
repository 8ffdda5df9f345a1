#include "shell/navigation/main_frame.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "common/url.hpp"
#include "navigation/navigation_policy.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {
namespace {

std::optional<Url> parsed(const char* address) {
    if (!address) return std::nullopt;
    auto url = Url::parse(address);
    if (!url) return std::nullopt;
    return std::move(*url);
}

// The address the web view reports is taken when a document commits, and
// only then: while a load is in flight it is the load's, not the document's.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    static_cast<navigation::MainFrame*>(data)->committed(parsed(webkit_web_view_get_uri(view)));
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<navigation::MainFrame*>(data)->process_terminated();
}

}  // namespace

void connect_main_frame(WebKitWebView* view, navigation::LocalAddresses local) {
    auto* frame = attach_to(view, std::make_unique<navigation::MainFrame>(std::move(local)));
    g_signal_connect(view, "load-changed", G_CALLBACK(guarded<on_load_changed>), frame);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(guarded<on_web_process_terminated>),
                     frame);
}

// WebKit does not say which frame a navigation is for, so a subframe's is
// decided as the main frame's would be.
void decide_in_window_navigation(WebKitWebView* view, WebKitPolicyDecision* decision) {
    auto* frame = main_frame_of(view);
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* target_text =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    auto target = parsed(target_text);
    if (!frame) {
        webkit_policy_decision_ignore(decision);
        return;
    }
    const auto outcome = navigation::decide_navigation(
        {
            .from = frame->document(),
            .target_text = target_text ? target_text : "",
            .target = target,
            .redirect = webkit_navigation_action_is_redirect(action) != FALSE,
            .remote_load_in_flight = frame->remote_load_in_flight(),
        },
        frame->local_addresses());
    switch (outcome) {
        case navigation::NavigationOutcome::load:
            frame->load_allowed(target);
            webkit_policy_decision_use(decision);
            return;
        case navigation::NavigationOutcome::refuse:
            webkit_policy_decision_ignore(decision);
            return;
    }
    webkit_policy_decision_ignore(decision);
}

navigation::MainFrame* main_frame_of(WebKitWebView* view) {
    return state_of<navigation::MainFrame>(view);
}

}  // namespace morvik::shell
