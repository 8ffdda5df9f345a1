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
//   cancelled: another load took its place; nothing to do.
//   transport: the server could not be reached (no network, DNS, refused,
//              reset, timeout, proxy): Morvik's own page, with retries.
//   tls:       the connection is not secure: Morvik's own page, never an
//              exception for the certificate.
//   other:     not about reaching the server (a response WebKit cannot show,
//              a plug-in, a restricted port): WebKit's own handling.
// HTTP error statuses are not failed loads: the server's page is shown.
enum class FailureClass { cancelled, transport, tls, other };

FailureClass classify(LoadError error) noexcept;

// The pages Morvik shows in place of the dashboard.
enum class PageKind { offline, unreachable, not_secure, crashed };

// The page for a transport or TLS failure; `network_available` is the
// system's network monitor's view at the moment of the failure.
PageKind page_for(FailureClass failure, bool network_available) noexcept;

}  // namespace morvik::recovery
