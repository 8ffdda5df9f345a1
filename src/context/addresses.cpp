/*
 * Works out the text a web view loads for a window entry. application_url supplies the base
 * address, and page_address resolves application paths against it.
 */
#include "context/addresses.hpp"

#include "common/page_names.hpp"

namespace morvik::context {

Url application_url(const Config& config) {
    if (config.build.frontend_dist)
        if (auto* url = std::get_if<FrontendUrl>(&*config.build.frontend_dist)) return url->url;
    return *Url::parse(page_names::app_origin);
}

Expected<std::string> page_address(const WindowUrl& url, const Url& own) {
    std::string address;
    if (auto* external = std::get_if<ExternalUrl>(&url)) {
        address = external->url.href();
    } else if (auto* custom = std::get_if<CustomUrl>(&url)) {
        address = custom->url.href();
    } else if (const auto& path = std::get<AppPath>(url).path; path == "index.html") {
        address = own.href();
    } else {
        auto joined = Url::parse(path, own);
        if (!joined) return Unexpected{joined.error()};
        address = joined->href();
    }
    // Tested on the final text, not per kind, because an application path can itself be absolute:
    // "data:text/html,x" parses to itself and ignores the base.
    if (address.starts_with("data:"))
        return Unexpected{"data URLs are not supported without the `webview-data-url` feature."};
    return address;
}

}  // namespace morvik::context
