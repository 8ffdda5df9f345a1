#include "recovery/load_failure.hpp"

namespace morvik::recovery {

FailureClass classify(LoadError error) noexcept {
    switch (error.domain) {
        case ErrorDomain::webkit_network:
            return error.code == webkit_network_cancelled ? FailureClass::cancelled
                                                          : FailureClass::transport;
        case ErrorDomain::gio:
            return error.code == gio_cancelled ? FailureClass::lost : FailureClass::transport;
        case ErrorDomain::resolver:
            return FailureClass::transport;
        case ErrorDomain::tls:
            return FailureClass::tls;
        case ErrorDomain::webkit_policy:
        case ErrorDomain::webkit_plugin:
        case ErrorDomain::other:
            return FailureClass::other;
    }
    return FailureClass::other;
}

PageKind page_for(FailureClass failure, bool network_available) noexcept {
    if (failure == FailureClass::tls) return PageKind::not_secure;
    return network_available ? PageKind::unreachable : PageKind::offline;
}

bool retries_by_itself(PageKind page) noexcept {
    switch (page) {
        case PageKind::offline:
        case PageKind::unreachable:
        case PageKind::not_secure:
            return true;
        case PageKind::crashed:
        case PageKind::used_too_much_memory:
            return false;
    }
    return false;
}

}  // namespace morvik::recovery
