#pragma once

namespace morvik::recovery {

// Where a failed load's error comes from. The shell maps the error's GLib
// domain onto this; the codes are the domain's own numbers.
enum class ErrorDomain { webkit_network, webkit_policy, webkit_plugin, gio, resolver, tls, other };

struct LoadError {
    ErrorDomain domain = ErrorDomain::other;
    int code = 0;
};

// Codes the classification tells apart, as WebKitGTK and GIO number them.
inline constexpr int webkit_network_cancelled = 302;
inline constexpr int gio_cancelled = 19;

// What Morvik does about a failed main-frame load:
//   cancelled: another load took its place (WebKit's own cancellation);
//              nothing to do.
//   lost:      the network stack dropped the load without a reason of its
//              own (GIO's cancellation, which reaches the page when a
//              connection the load was waiting on is closed under it, as
//              WebKit does to a speculative connection whose certificate it
//              rejects): a failed attempt, like the one before it.
//   transport: the server could not be reached (no network, DNS, refused,
//              reset, timeout, proxy): Morvik's own page, with retries.
//   tls:       the connection is not secure: Morvik's own page, never an
//              exception for the certificate.
//   other:     not about reaching the server (a response WebKit cannot show,
//              a plug-in, a restricted port): WebKit's own handling.
// HTTP error statuses are not failed loads: the server's page is shown.
enum class FailureClass { cancelled, lost, transport, tls, other };

FailureClass classify(LoadError error) noexcept;

// The pages Morvik shows in place of the dashboard.
enum class PageKind { offline, unreachable, not_secure, crashed, used_too_much_memory };

// Whether Morvik tries the dashboard again by itself from that page. A page
// whose web process was stopped waits for the user, so that a page that
// keeps failing is never reloaded in a loop.
bool retries_by_itself(PageKind page) noexcept;

// The page for a transport, TLS or lost load; `network_available` is the
// system's network monitor's view at the moment of the failure.
PageKind page_for(FailureClass failure, bool network_available) noexcept;

}  // namespace morvik::recovery
