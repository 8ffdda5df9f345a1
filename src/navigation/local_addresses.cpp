/*
 * Tells Morvik's own addresses from others: contains() classifies a whole parsed address, while
 * own_scheme() needs the scheme alone and so also serves text that did not parse, once
 * scheme_of_text() has read its scheme.
 */
#include "navigation/local_addresses.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "acl/dispatch.hpp"
#include "common/page_names.hpp"

namespace morvik::navigation {

LocalAddresses::LocalAddresses(Url app_url, std::vector<std::string> app_schemes)
    : app_url_(std::move(app_url)), app_schemes_(std::move(app_schemes)) {}

bool LocalAddresses::contains(const Url& address) const {
    return std::holds_alternative<acl::LocalOrigin>(
        acl::classify_origin(address, app_url_, app_schemes_));
}

}  // namespace morvik::navigation

namespace morvik::navigation {

bool LocalAddresses::own_scheme(std::string_view scheme) const {
    for (const char* bridge : page_names::bridge_schemes)
        if (scheme == bridge) return true;
    // The match is exact, so a lower-case `scheme` finds only entries of app_schemes_ that are
    // lower case too.
    return std::find(app_schemes_.begin(), app_schemes_.end(), scheme) != app_schemes_.end();
}

std::string scheme_of_text(std::string_view text) {
    // As the URL Standard's parser reads it: C0 controls and spaces around
    // the address, and tabs and newlines anywhere in it, do not count.
    const auto ignored_around = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && ignored_around(text.front())) text.remove_prefix(1);
    std::string scheme;
    for (char c : text) {
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (c == ':') return scheme;
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool later = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // A letter must come first: "a1:" gives "a1", but "1a:" gives nothing. A slash before any
        // colon, as in "/x:y", also ends the search with nothing.
        if (!alpha && (scheme.empty() || !later)) return {};
        // Setting bit 0x20 turns 'F' (0x46) into 'f' (0x66) and leaves lower-case letters alone,
        // so "FI\nLE:" gives "file".
        scheme.push_back(alpha ? static_cast<char>(c | 0x20) : c);
    }
    return {};
}

}  // namespace morvik::navigation
