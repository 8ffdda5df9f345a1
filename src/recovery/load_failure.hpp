#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace morvik::recovery {

// Where a failed load's error comes from. The shell maps the error's GLib
// domain onto this; the codes are the domain's own numbers.
enum class ErrorDomain { webkit_network, webkit_policy, webkit_plugin, gio, resolver, tls, other };

struct LoadError {
    ErrorDomain domain = ErrorDomain::other;
    int code = 0;
    // The load stopped at the network stack's limit of redirects.
    bool redirect_limit = false;
};

// Whether an error's message is the one WebKit gives a load stopped at its
// limit of redirects ("Load cannot follow more than 20 redirections"); that
// error has no domain or code of its own to tell it by.
bool says_redirect_limit(std::string_view message) noexcept;

// Codes the classification tells apart, as WebKitGTK and GIO number them.
inline constexpr int webkit_network_cancelled = 302;
inline constexpr int webkit_policy_frame_load_interrupted = 102;
inline constexpr int webkit_plugin_will_handle_load = 204;
inline constexpr int gio_cancelled = 19;
inline constexpr int gio_proxy_failed = 40;
inline constexpr int gio_proxy_not_allowed = 43;

// What Morvik does about a failed main-frame load:
//   cancelled:   another load took its place (WebKit's own cancellation);
//                nothing to do.
//   interrupted: the load was stopped by a decision: it turned into a
//                download, or a navigation decision dropped it, or a plug-in
//                took it over. The page stays as it is.
//   lost:        the network stack dropped the load without a reason of its
//                own (GIO's cancellation, which reaches the page when a
//                connection the load was waiting on is closed under it, as
//                WebKit does to a speculative connection whose certificate it
//                rejects): a failed attempt, like the one before it.
//   transport:   the server could not be reached (no network, DNS, refused,
//                reset, timeout): Morvik's own page, with retries.
//   proxy:       the proxy server the load goes through could not be reached
//                or refused to connect to the server: Morvik's own page,
//                naming the proxy, with retries.
//   tls:         the connection is not secure: Morvik's own page, never an
//                exception for the certificate.
//   redirect_loop: the server kept sending the load on to another address
//                past the network stack's limit: Morvik's own page, which
//                waits for the user.
//   other:       anything else (a response or an address WebKit cannot show,
//                a redirect it will not follow, a restricted port): Morvik's
//                own page, which waits for the user.
// HTTP error statuses are not failed loads: the server's page is shown.
enum class FailureClass {
    cancelled,
    interrupted,
    lost,
    transport,
    proxy,
    tls,
    redirect_loop,
    other
};

FailureClass classify(LoadError error) noexcept;

// The class of a failure of a load that went through a proxy server
// (`proxied`): one whose connection failed is the proxy's, which is where it
// connects.
FailureClass through_proxy(FailureClass failure, bool proxied) noexcept;

// The pages Morvik shows in place of the dashboard.
enum class PageKind {
    offline,
    unreachable,
    not_secure,
    crashed,
    used_too_much_memory,
    cannot_show,
    proxy_unreachable,
    too_many_redirects
};

// Whether a main-frame response is the proxy's refusal of a tunnel to an
// https server rather than the server's own answer. The network stack hands
// on the status of a CONNECT that failed (502 from a proxy that cannot reach
// the server, 403 from one that will not go there) as the page's response,
// with none of the proxy's headers; any response a server sends has some. A
// proxy that asks for a password (407) is WebKit's to ask about.
bool is_failed_tunnel(std::string_view scheme, unsigned status, std::size_t header_count) noexcept;

// Whether Morvik tries again by itself from that page. A server that did not
// answer, or answered insecurely, may answer later; the other pages wait for
// the user, so that a page that keeps failing is never reloaded in a loop.
bool retries_by_itself(PageKind page) noexcept;

// The page for a transport, TLS or lost load; `network_available` is the
// system's network monitor's view at the moment of the failure.
PageKind page_for(FailureClass failure, bool network_available) noexcept;

// The page for any failed main-frame load, or nothing when the window stays
// as it is. `page_shown`: a document has committed in the main frame, so a
// load that was only interrupted leaves that page in place; with none, the
// window would stay empty, and Morvik's page says the address cannot be
// shown.
std::optional<PageKind> page_for_failure(FailureClass failure, bool network_available,
                                         bool page_shown) noexcept;

}  // namespace morvik::recovery
