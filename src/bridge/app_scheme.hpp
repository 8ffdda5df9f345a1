#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bridge/scheme_response.hpp"
#include "common/url.hpp"
#include "context/assets.hpp"
#include "context/config.hpp"

namespace morvik::bridge {

// "scheme://host[:port]" of the address a web view first loads ("null" for
// data: URLs and addresses without a host).
std::string window_origin(const Url& first_address);

// The normalised asset path P of a request path ("" -> "index.html").
std::string normalise_asset_path(std::string_view path);

// The shell's diagnostic log, which has no output in this program.
using DiagnosticLog = std::function<void(std::string_view)>;
inline void no_diagnostic_output(std::string_view) noexcept {}

// Whether `uri` is an address of the application scheme's own server
// (corva://localhost, with no port or user): the only one it answers. Any
// other host, a port, or an address that does not parse is refused.
bool is_app_scheme_address(std::string_view uri);

// Answers one corva:// request from the asset set. Fallbacks and the final
// miss are written to `log`.
SchemeResponse serve_app_scheme(std::string_view uri, const context::AssetSet& assets,
                                std::string_view window_origin, const context::Config& config,
                                const DiagnosticLog& log = no_diagnostic_output);

}  // namespace morvik::bridge
