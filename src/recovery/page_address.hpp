#pragma once

#include <optional>
#include <string>

#include "common/url.hpp"
#include "navigation/local_addresses.hpp"

namespace morvik::recovery {

// Where one of Morvik's own pages stands in for an address that failed.
struct PageAddress {
    // The address the web view shows for the page, and the one that
    // reloading it, or a retry, loads.
    std::string content;
    // The page's own address, which gives it its origin. Never one of
    // Morvik's own addresses: the page must not be local because of it.
    std::string base;
    // The host the page's words name; empty for an address without one.
    std::string host;

    friend bool operator==(const PageAddress&, const PageAddress&) = default;
};

// A web address that failed is stood in for at that address, so that
// reloading loads it again. One of Morvik's own addresses keeps its content
// address but gets a blank base. Anything else (a file, a mail address, an
// address that does not parse) is never loaded again from the page: it
// stands at the configured address, or at a blank one when that is not a
// web address either.
PageAddress page_address(const std::optional<Url>& failing, const Url& configured,
                         const navigation::LocalAddresses& local);

}  // namespace morvik::recovery
