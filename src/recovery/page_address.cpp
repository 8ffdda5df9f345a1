#include "recovery/page_address.hpp"

namespace morvik::recovery {
namespace {

constexpr const char* blank = "about:blank";

bool web_address(const Url& url, const navigation::LocalAddresses& local) {
    return (url.scheme() == "http" || url.scheme() == "https") && !local.contains(url);
}

}  // namespace

PageAddress page_address(const std::optional<Url>& failing, const Url& configured,
                         const navigation::LocalAddresses& local) {
    // A failing mailto: address falls through to the configured one, and the host stays empty.
    if (failing && web_address(*failing, local))
        return {failing->href(), failing->href(), std::string(failing->host().value_or(""))};
    if (web_address(configured, local)) return {configured.href(), configured.href(), ""};
    return {blank, blank, ""};
}

}  // namespace morvik::recovery
