#include "shell/recovery/load_recovery.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/url.hpp"
#include "recovery/error_page.hpp"
#include "recovery/page_address.hpp"
#include "recovery/recovery_state.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/timeout.hpp"
#include "shell/navigation/main_frame.hpp"
#include "shell/notices/notice_bar.hpp"

namespace morvik::shell {
namespace {

static_assert(recovery::webkit_network_cancelled == WEBKIT_NETWORK_ERROR_CANCELLED);
static_assert(recovery::gio_cancelled == G_IO_ERROR_CANCELLED);
static_assert(recovery::gio_proxy_failed == G_IO_ERROR_PROXY_FAILED);
static_assert(recovery::gio_proxy_not_allowed == G_IO_ERROR_PROXY_NOT_ALLOWED);

// One web view's recovery: the pure state, where Morvik's page stands, the one
// retry timer and the network monitor's handler. GLib frees it with the view.
struct Recovery {
    WebKitWebView* view = nullptr;
    Url configured;
    navigation::LocalAddresses local;
    // The address of the last page that committed, for a crash.
    std::optional<Url> last_page;
    recovery::PageAddress page;
    recovery::RecoveryState state;
    // The window's own proxy, when it has one; the proxy that failed, as
    // the proxy's page names it; a tunnel the proxy refused, for the load's
    // failure that follows.
    std::optional<std::string> configured_proxy;
    std::string failed_proxy;
    bool tunnel_refused = false;
    // Morvik stopped the web process for the memory it took.
    bool stopped_for_memory = false;
    // The addresses of the frames' latest navigations, whose loads are
    // watched, and when WebKit last cancelled one of those loads.
    std::deque<std::string> frame_navigations;
    std::optional<std::chrono::steady_clock::time_point> frame_load_cancelled;
    // What the last failure said, for the page's technical details.
    std::optional<recovery::TechnicalDetails> details;
    Timeout retry;
    GObjectPtr<GNetworkMonitor> monitor;
    gulong network_handler = 0;

    Recovery(WebKitWebView* v, Url address, navigation::LocalAddresses addresses)
        : view(v), configured(std::move(address)), local(std::move(addresses)) {}
    Recovery(const Recovery&) = delete;
    Recovery& operator=(const Recovery&) = delete;
    ~Recovery() {
        if (network_handler) g_signal_handler_disconnect(monitor.get(), network_handler);
    }
};

void apply(Recovery& r, const recovery::Steps& steps);

void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
    auto& r = *static_cast<Recovery*>(data);
    apply(r, r.state.network_changed(available));
}

// The monitor is only asked once something has failed, so a page that loads
// never sets it up.
bool network_available(Recovery& r) {
    if (!r.monitor) {
        r.monitor = GObjectPtr<GNetworkMonitor>::retain(g_network_monitor_get_default());
        r.network_handler = g_signal_connect(r.monitor.get(), "network-changed",
                                             G_CALLBACK(guarded<on_network_changed>), &r);
    }
    return g_network_monitor_get_network_available(r.monitor.get());
}

void apply(Recovery& r, const recovery::Steps& steps) {
    if (steps.cancel_timer) r.retry.stop();
    if (steps.show_page) {
        // A crash page says Morvik did not reload; the notice of the first
        // crash's reload would say the opposite under it.
        if (*steps.show_page == recovery::PageKind::crashed)
            withdraw_notice(r.view, recovery::reloaded_after_crash_text());
        // The page is remote for the page bridge whatever its base, and its
        // base is never one of Morvik's own addresses.
        if (auto* frame = main_frame_of(r.view)) frame->own_page_requested();
        const auto html = recovery::error_page_html(
            *steps.show_page,
            *steps.show_page == recovery::PageKind::proxy_unreachable ? r.failed_proxy
                                                                      : r.page.host,
            steps.retry_in, std::time(nullptr), r.details);
        webkit_web_view_load_alternate_html(r.view, html.c_str(), r.page.content.c_str(),
                                            r.page.base.c_str());
    }
    if (steps.retry_in) {
        r.retry.start_coarse(*steps.retry_in, [&r] { apply(r, r.state.timer_fired()); });
    }
    if (steps.load_again) webkit_web_view_load_uri(r.view, r.page.content.c_str());
    if (steps.reload) {
        webkit_web_view_reload(r.view);
        // Only a crash reloads by itself; the window says it did.
        show_notice(r.view, recovery::reloaded_after_crash_text());
    }
}

recovery::ErrorDomain domain_of(const GError* error) {
    using recovery::ErrorDomain;
    if (error->domain == WEBKIT_NETWORK_ERROR) return ErrorDomain::webkit_network;
    if (error->domain == WEBKIT_POLICY_ERROR) return ErrorDomain::webkit_policy;
    if (error->domain == WEBKIT_PLUGIN_ERROR) return ErrorDomain::webkit_plugin;
    if (error->domain == G_IO_ERROR) return ErrorDomain::gio;
    if (error->domain == G_RESOLVER_ERROR) return ErrorDomain::resolver;
    if (error->domain == G_TLS_ERROR) return ErrorDomain::tls;
    return ErrorDomain::other;
}

std::optional<Url> parsed(const char* address) {
    if (!address) return std::nullopt;
    auto url = Url::parse(address);
    if (!url) return std::nullopt;
    return std::move(*url);
}

void stand_in_for(Recovery& r, const std::optional<Url>& failing) {
    r.page = recovery::page_address(failing, r.configured, r.local);
}

// "host:port" of the proxy `uri` goes through, or nothing when it goes
// direct. The system's resolver is asked only once a load has failed.
std::optional<std::string> proxy_of(const Recovery& r, const char* uri) {
    std::optional<std::string> proxy = r.configured_proxy;
    if (!proxy && uri) {
        GError* raw = nullptr;
        gchar** proxies =
            g_proxy_resolver_lookup(g_proxy_resolver_get_default(), uri, nullptr, &raw);
        GErrorPtr error(raw);
        if (proxies && proxies[0] && g_strcmp0(proxies[0], "direct://") != 0) proxy = proxies[0];
        g_strfreev(proxies);
    }
    if (!proxy) return std::nullopt;
    auto url = Url::parse(*proxy);
    if (!url || !url->host() || url->host()->empty()) return std::nullopt;
    std::string named(*url->host());
    // Two appends, not ":" + text: GCC 12 at -O3 reports a false -Wrestrict
    // inside std::string's operator+ for that.
    if (url->port()) {
        named += ':';
        named += std::to_string(*url->port());
    }
    return named;
}

// Every failed main-frame load is answered here, never by WebKit's own page:
// TRUE in every case.
gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* failing_uri, GError* error,
                        gpointer data) {
    auto& r = *static_cast<Recovery*>(data);
    using recovery::FailureClass;
    auto failure =
        recovery::classify({domain_of(error), error->code,
                            recovery::says_redirect_limit(error->message ? error->message : "")});
    // The proxy's refusal was answered by dropping the load.
    if (std::exchange(r.tunnel_refused, false) && failure == FailureClass::interrupted)
        failure = FailureClass::proxy;
    if (failure == FailureClass::transport || failure == FailureClass::proxy) {
        auto proxy = proxy_of(r, failing_uri);
        failure = recovery::through_proxy(failure, proxy.has_value());
        if (proxy) r.failed_proxy = std::move(*proxy);
    }
    const bool network_matters = failure == FailureClass::lost ||
                                 failure == FailureClass::transport ||
                                 failure == FailureClass::proxy;
    const auto* frame = main_frame_of(view);
    const bool page_shown = frame && frame->document() != navigation::MainFrame::Document::none;
    const auto page =
        recovery::page_for_failure(failure, network_matters && network_available(r), page_shown);
    if (!page) return TRUE;
    r.details = recovery::TechnicalDetails{
        failing_uri ? failing_uri : "", g_quark_to_string(error->domain), error->code,
        error->message ? error->message : "", std::time(nullptr)};
    stand_in_for(r, parsed(failing_uri));
    apply(r, failure == FailureClass::lost ? r.state.lost(*page) : r.state.failed(*page));
    return TRUE;
}

// An untrusted certificate is never accepted: the not-secure page, and TRUE
// so that WebKit reports nothing else.
gboolean on_load_failed_with_tls_errors(WebKitWebView*, gchar* failing_uri, GTlsCertificate*,
                                        GTlsCertificateFlags errors, gpointer data) {
    auto& r = *static_cast<Recovery*>(data);
    r.details = recovery::TechnicalDetails{
        failing_uri ? failing_uri : "", "GTlsCertificateFlags", static_cast<int>(errors),
        "the server's certificate cannot be trusted", std::time(nullptr)};
    stand_in_for(r, parsed(failing_uri));
    network_available(r);
    apply(r, r.state.failed(recovery::PageKind::not_secure));
    return TRUE;
}

// The proxy would not open a tunnel to the server: its status stands in for
// the page's response. Nothing of it is shown or saved.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision))
        return FALSE;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
    const auto address = parsed(webkit_uri_response_get_uri(response));
    std::size_t headers = 0;
    if (SoupMessageHeaders* all = webkit_uri_response_get_http_headers(response)) {
        SoupMessageHeadersIter it;
        soup_message_headers_iter_init(&it, all);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&it, &name, &value)) ++headers;
    }
    if (!address || !recovery::is_failed_tunnel(
                        address->scheme(), webkit_uri_response_get_status_code(response), headers))
        return FALSE;
    static_cast<Recovery*>(data)->tunnel_refused = true;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto& r = *static_cast<Recovery*>(data);
    if (event == WEBKIT_LOAD_STARTED) apply(r, r.state.load_started());
    if (event == WEBKIT_LOAD_COMMITTED) {
        // The record has taken the commit already.
        if (const auto* frame = main_frame_of(view);
            frame && frame->document() != navigation::MainFrame::Document::own_page)
            r.last_page = frame->address();
        apply(r, r.state.load_committed());
    }
}

// WebKit cancelled a frame's load: it does so, among other times, just
// before it ends the web process for a redirect to a file.
void on_frame_load_failed(WebKitWebResource*, GError* error, gpointer view) {
    if (error->domain != WEBKIT_NETWORK_ERROR || error->code != WEBKIT_NETWORK_ERROR_CANCELLED)
        return;
    if (auto* r = state_of<Recovery>(view))
        r->frame_load_cancelled = std::chrono::steady_clock::now();
}

// Only the loads of frames' navigations are watched, so that the page's own
// requests (the bridge's calls among them) cost a look-up and nothing more.
void on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource,
                              WebKitURIRequest* request, gpointer data) {
    auto& r = *static_cast<Recovery*>(data);
    const char* uri = webkit_uri_request_get_uri(request);
    if (!uri || r.frame_navigations.empty()) return;
    const auto it = std::find(r.frame_navigations.begin(), r.frame_navigations.end(), uri);
    if (it == r.frame_navigations.end()) return;
    r.frame_navigations.erase(it);
    // Held by the view: no handler outlives the view's state.
    g_signal_connect_object(resource, "failed", G_CALLBACK(guarded<on_frame_load_failed>), view,
                            static_cast<GConnectFlags>(0));
}

// The page that crashed is the last that committed, not the address of a
// load in flight.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    auto& r = *static_cast<Recovery*>(data);
    const auto now = std::chrono::steady_clock::now();
    auto termination = recovery::Termination::crashed;
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT)
        termination = recovery::Termination::exceeded_memory_limit;
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        termination = std::exchange(r.stopped_for_memory, false)
                          ? recovery::Termination::exceeded_memory_limit
                          : recovery::Termination::by_api;
    const auto cancelled = std::exchange(r.frame_load_cancelled, std::nullopt);
    termination = recovery::told_apart(termination,
                                       cancelled ? std::optional(now - *cancelled) : std::nullopt);
    r.frame_navigations.clear();
    const char* what = "the web process was stopped";
    if (termination == recovery::Termination::redirected_to_file)
        what = "WebKit ended the web process as a frame's load was cancelled: a redirect to a file";
    else if (reason == WEBKIT_WEB_PROCESS_CRASHED)
        what = "the web process crashed";
    r.details = recovery::TechnicalDetails{r.last_page ? r.last_page->href() : "",
                                           "WebKitWebProcessTerminationReason",
                                           static_cast<int>(reason), what, std::time(nullptr)};
    stand_in_for(r, r.last_page);
    apply(r, r.state.terminated(termination, now));
}

}  // namespace

void watch_frame_navigation(WebKitWebView* view, const char* address) {
    auto* r = state_of<Recovery>(view);
    if (!r || !address) return;
    // A few at a time: a page may start many frames' loads, and only the
    // latest few can be in flight when the process ends.
    constexpr std::size_t watched = 16;
    if (r->frame_navigations.size() == watched) r->frame_navigations.pop_front();
    r->frame_navigations.emplace_back(address);
}

void stop_web_process_for_memory(WebKitWebView* view) {
    if (auto* r = state_of<Recovery>(view)) r->stopped_for_memory = true;
    webkit_web_view_terminate_web_process(view);
}

void connect_load_recovery(WebKitWebView* view, const std::string& address,
                           navigation::LocalAddresses local, std::optional<std::string> proxy) {
    auto configured = Url::parse(address);
    if (!configured) configured = Url::parse("about:blank");
    auto state = std::make_unique<Recovery>(view, std::move(*configured), std::move(local));
    state->last_page = state->configured;
    state->configured_proxy = std::move(proxy);
    stand_in_for(*state, state->last_page);
    auto* r = attach_to(view, std::move(state));
    g_signal_connect(view, "load-failed", G_CALLBACK(guarded<on_load_failed>), r);
    g_signal_connect(view, "load-failed-with-tls-errors",
                     G_CALLBACK(guarded<on_load_failed_with_tls_errors>), r);
    g_signal_connect(view, "load-changed", G_CALLBACK(guarded<on_load_changed>), r);
    g_signal_connect(view, "decide-policy", G_CALLBACK(guarded<on_decide_policy>), r);
    g_signal_connect(view, "resource-load-started", G_CALLBACK(guarded<on_resource_load_started>),
                     r);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(guarded<on_web_process_terminated>),
                     r);
}

}  // namespace morvik::shell
