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
    std::string host;
    if (failing && failing->host()) host = *failing->host();
    if (failing && web_address(*failing, local))
        return {failing->href(), failing->href(), std::move(host)};
    if (failing && local.contains(*failing)) return {failing->href(), blank, std::move(host)};
    if (web_address(configured, local))
        return {configured.href(), configured.href(), std::move(host)};
    return {blank, blank, std::move(host)};
}

}  // namespace morvik::recovery
