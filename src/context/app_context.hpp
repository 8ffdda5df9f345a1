#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acl/authority.hpp"
#include "context/assets.hpp"
#include "context/config.hpp"
#include "context/icon.hpp"
#include "context/identity.hpp"

namespace morvik::context {

// Everything the shell needs to run this application. Built once at start-up
// and then owned by the shell.
struct AppContext {
    Config config;
    AssetSet assets;
    const Icon* default_icon = nullptr;
    // Encoded image bytes; this program has none.
    std::optional<std::vector<std::uint8_t>> app_icon;
    PackageIdentity package;
    Pattern pattern = Pattern::brownfield;
    std::unique_ptr<acl::SharedAuthority> authority;
    std::optional<std::vector<std::string>> plugin_scripts;
    // A web-process memory limit fixed when the program was built, in place
    // of the one chosen from the machine's memory. Only a test build sets it.
    std::optional<std::uint32_t> fixed_memory_limit_mib;
};

// This program's context for the dashboard address it was built with (the
// executable passes its MORVIK_DASHBOARD_URL) and its version text. A constant
// that fails to parse is a fatal error (panic).
AppContext build_context_with(std::string_view dashboard_url, std::string_view version,
                              AssetSet assets);

}  // namespace morvik::context
