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
    // The host the page's words name; empty when none is named.
    std::string host;

    friend bool operator==(const PageAddress&, const PageAddress&) = default;
};

// A web address that failed is stood in for at that address, so that
// reloading loads it again, and named by its host. Anything else (one of
// Morvik's own addresses, a file, a mail address, an address that does not
// parse) is neither a base nor loaded again from the page: the page stands at
// the configured address, or at a blank one when that is not a web address
// either, and names no host.
PageAddress page_address(const std::optional<Url>& failing, const Url& configured,
                         const navigation::LocalAddresses& local);

}  // namespace morvik::recovery
