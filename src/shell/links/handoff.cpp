/*
 * Answers a page's attempts to leave the web view. Navigations and new windows are both reduced to
 * an address and a user-gesture flag, then decided together with the user's activation of that
 * view. carry_out acts on the result; the context menu calls it too, with a decision made on its
 * own terms.
 */
#include "shell/links/handoff.hpp"

#include "shell/activation/user_activation.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/desktop.hpp"
#include "shell/links/handoff_bar.hpp"
#include "shell/notices/notice_bar.hpp"

namespace morvik::shell {
namespace {

struct Navigation {
    std::string uri;
    bool user_gesture = false;
};

Navigation navigation_of(WebKitNavigationAction* action) {
    Navigation navigation;
    // An action without a request or an address leaves `uri` empty, and the decision is then made
    // on that.
    if (WebKitURIRequest* request = webkit_navigation_action_get_request(action))
        if (const char* uri = webkit_uri_request_get_uri(request)) navigation.uri = uri;
    navigation.user_gesture = webkit_navigation_action_is_user_gesture(action);
    return navigation;
}

// The page's request, counted against the user's activation of `view`: the
// first request that acts uses it up.
links::Handoff decide(WebKitWebView* view, links::Request request, const Navigation& navigation) {
    activation::UserActivation none;
    activation::UserActivation* activation = user_activation_of(view);
    // Both arms are objects of the same type, so the view's own activation is passed on and not a
    // copy; a view without one gets the default-made `none`.
    return links::decide_page_request(request, navigation.uri, navigation.user_gesture,
                                      activation ? *activation : none, activation::Clock::now(),
                                      desktop_handles_scheme);
}

// A new window is never made: null tells WebKit (and window.open) so.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
    const auto navigation = navigation_of(action);
    carry_out(view, decide(view, links::Request::new_window, navigation), navigation.uri);
    return nullptr;
}

}  // namespace

bool take_leaving_navigation(WebKitWebView* view, WebKitPolicyDecision* decision,
                             WebKitPolicyDecisionType type) {
    // Comes before the cast below, which does not hold for a response decision. False leaves the
    // decision unanswered for the caller.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return false;
    const auto navigation = navigation_of(webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    const auto handoff = decide(view, links::Request::navigation, navigation);
    if (handoff == links::Handoff::stay) return false;
    // Anything but `stay` stops the navigation. For `ignore` and `refuse` that is all that
    // happens, as carry_out does nothing for them.
    webkit_policy_decision_ignore(decision);
    carry_out(view, handoff, navigation.uri);
    return true;
}

void connect_new_window_requests(WebKitWebView* view) {
    g_signal_connect(view, "create", G_CALLBACK(guarded<on_create>), nullptr);
}

void carry_out(WebKitWebView* view, links::Handoff handoff, const std::string& uri) {
    switch (handoff) {
        case links::Handoff::stay:
        case links::Handoff::ignore:
        case links::Handoff::refuse:
            return;
        case links::Handoff::hand_off:
            if (auto opened = open_on_desktop(GTK_WIDGET(view), uri); !opened)
                show_notice(view, opened.error());
            return;
        // The program is looked up afresh here. If the scheme has none by now, the user gets the
        // same notice as for `no_program`.
        case links::Handoff::ask:
            // The program the question names is the one Open starts.
            if (auto program = desktop_program_for(links::scheme_of(uri)))
                ask_handoff(view, program.get(), uri);
            else
                show_notice(view, links::no_program_text(links::scheme_of(uri)));
            return;
        case links::Handoff::no_program:
            show_notice(view, links::no_program_text(links::scheme_of(uri)));
            return;
    }
}

}  // namespace morvik::shell
