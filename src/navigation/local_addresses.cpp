/*
 * Tells whether an address is local by passing it to acl::classify_origin with the stored
 * application URL and schemes, adding no rule of its own.
 */
#include "navigation/local_addresses.hpp"

#include <utility>
#include <variant>

#include "acl/dispatch.hpp"

namespace morvik::navigation {

LocalAddresses::LocalAddresses(Url app_url, std::vector<std::string> app_schemes)
    : app_url_(std::move(app_url)), app_schemes_(std::move(app_schemes)) {}

bool LocalAddresses::contains(const Url& address) const {
    return std::holds_alternative<acl::LocalOrigin>(
        acl::classify_origin(address, app_url_, app_schemes_));
}

}  // namespace morvik::navigation
