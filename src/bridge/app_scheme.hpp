#pragma once

#include <string>
#include <string_view>

#include "bridge/scheme_carrier.hpp"
#include "common/url.hpp"
#include "context/assets.hpp"
#include "context/config.hpp"

namespace morvik::bridge {

// "scheme://host[:port]" of the address a web view first loads ("null" for
// data: URLs and addresses without a host).
std::string window_origin(const Url& first_address);

// The normalised asset path P of a request path ("" -> "index.html").
std::string normalise_asset_path(std::string_view path);

// Answers one corva:// request from the asset set.
SchemeResponse serve_app_scheme(std::string_view uri, const context::AssetSet& assets,
                                std::string_view window_origin, const context::Config& config);

}  // namespace morvik::bridge
