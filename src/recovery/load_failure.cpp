/*
 * Turns a failed load into the page to show, in stages without shared state: classify sorts the
 * error, through_proxy adjusts the class to the route the load took, and page_for_failure picks a
 * page or none, leaving the failures that depend on the network to page_for.
 */
#include "recovery/load_failure.hpp"

namespace morvik::recovery {

// The number between the two parts is not checked, so a limit other than 20 matches too. A
// translated or reworded message does not.
bool says_redirect_limit(std::string_view message) noexcept {
    return message.starts_with("Load cannot follow more than ") &&
           message.ends_with(" redirections");
}

FailureClass classify(LoadError error) noexcept {
    // Tested before the domain, whose code would otherwise put the error in another class.
    if (error.redirect_limit) return FailureClass::redirect_loop;
    switch (error.domain) {
        case ErrorDomain::webkit_network:
            return error.code == webkit_network_cancelled ? FailureClass::cancelled
                                                          : FailureClass::transport;
        case ErrorDomain::gio:
            // Unlike WebKit's own cancellation, which shows nothing, this one leads to a page that
            // retries.
            if (error.code == gio_cancelled) return FailureClass::lost;
            if (error.code == gio_proxy_failed || error.code == gio_proxy_not_allowed)
                return FailureClass::proxy;
            return FailureClass::transport;
        case ErrorDomain::resolver:
            return FailureClass::transport;
        case ErrorDomain::tls:
            return FailureClass::tls;
        case ErrorDomain::webkit_policy:
            return error.code == webkit_policy_frame_load_interrupted ? FailureClass::interrupted
                                                                      : FailureClass::other;
        case ErrorDomain::webkit_plugin:
            return error.code == webkit_plugin_will_handle_load ? FailureClass::interrupted
                                                                : FailureClass::other;
        case ErrorDomain::other:
            return FailureClass::other;
    }
    return FailureClass::other;
}

// Corrects both ways: a proxy error on a direct load becomes a transport one. Other classes, TLS
// among them, keep their meaning on either route.
FailureClass through_proxy(FailureClass failure, bool proxied) noexcept {
    if (failure == FailureClass::transport && proxied) return FailureClass::proxy;
    if (failure == FailureClass::proxy && !proxied) return FailureClass::transport;
    return failure;
}

PageKind page_for(FailureClass failure, bool network_available) noexcept {
    // A TLS failure is named even when the monitor reports no network; being offline comes before
    // blaming the proxy.
    if (failure == FailureClass::tls) return PageKind::not_secure;
    if (!network_available) return PageKind::offline;
    return failure == FailureClass::proxy ? PageKind::proxy_unreachable : PageKind::unreachable;
}

bool is_failed_tunnel(std::string_view scheme, unsigned status, std::size_t header_count) noexcept {
    constexpr unsigned proxy_authentication_required = 407;
    // An https 502 without headers is a failed tunnel; with one header it is an answer. The scheme
    // must be lower-case.
    return scheme == "https" && header_count == 0 && (status < 200 || status >= 300) &&
           status != proxy_authentication_required;
}

bool retries_by_itself(PageKind page) noexcept {
    switch (page) {
        case PageKind::offline:
        case PageKind::unreachable:
        case PageKind::not_secure:
        case PageKind::proxy_unreachable:
            return true;
        case PageKind::crashed:
        case PageKind::used_too_much_memory:
        case PageKind::cannot_show:
        case PageKind::too_many_redirects:
            return false;
    }
    return false;
}

std::optional<PageKind> page_for_failure(FailureClass failure, bool network_available,
                                         bool page_shown) noexcept {
    switch (failure) {
        case FailureClass::cancelled:
            return std::nullopt;
        case FailureClass::interrupted:
            // Only this class looks at page_shown; an `other` failure replaces even a page already
            // shown.
            if (page_shown) return std::nullopt;
            return PageKind::cannot_show;
        case FailureClass::other:
            return PageKind::cannot_show;
        case FailureClass::redirect_loop:
            return PageKind::too_many_redirects;
        case FailureClass::lost:
        case FailureClass::transport:
        case FailureClass::proxy:
        case FailureClass::tls:
            return page_for(failure, network_available);
    }
    return PageKind::cannot_show;
}

}  // namespace morvik::recovery
