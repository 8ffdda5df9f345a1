/*
 * Builds the program's configuration in make_config and answers small questions about its
 * sections. Fields that make_config doesn't set keep the defaults from their structs, and a
 * dashboard address that fails to parse ends in a panic.
 */
#include "context/config.hpp"

#include <algorithm>
#include <string>

#include "common/panic.hpp"
#include "context/identity.hpp"

namespace morvik::context {

// A list is matched exactly, including case: with {"style-src"}, the result is true for
// "style-src" and false for "script-src".
bool asset_csp_modification_disabled(const AssetCspModification& setting,
                                     std::string_view directive) {
    if (const bool* all = std::get_if<bool>(&setting)) return *all;
    const auto& listed = std::get<std::vector<std::string>>(setting);
    return std::find(listed.begin(), listed.end(), directive) != listed.end();
}

// The pointer refers into `build`, so it is valid only while that frontend setting stays in place.
// Folder and file-list frontends give null, as does no frontend.
const Url* frontend_url(const BuildConfig& build) noexcept {
    if (!build.frontend_dist) return nullptr;
    const auto* url = std::get_if<FrontendUrl>(&*build.frontend_dist);
    return url == nullptr ? nullptr : &url->url;
}

// Returns a copy, so changing the result leaves the stored settings untouched.
nlohmann::json PluginConfig::settings_for(std::string_view family) const {
    auto found = families.find(family);
    return found == families.end() ? nlohmann::json() : found->second;
}

namespace {

Url parse_dashboard_url(std::string_view text) {
    auto url = Url::parse(text);
    if (!url) {
        std::string message = "invalid dashboard address `";
        message += text;
        message += "`: ";
        message += url.error();
        panic(message);
    }
    return std::move(url).value();
}

}  // namespace

Config make_config(std::string_view dashboard_url) {
    Config config;

    config.identity.product_name = std::string(product_name);
    config.identity.version = std::string(product_version);
    config.identity.identifier = std::string(product_identifier);

    // The label isn't set here, so the window keeps the default "main".
    WindowConfig main_window;
    main_window.title = std::string(product_name);
    main_window.width = 1200;
    main_window.height = 800;
    main_window.url = ExternalUrl{parse_dashboard_url(dashboard_url)};
    config.app.windows.push_back(std::move(main_window));

    config.build.dev_url = parse_dashboard_url(dashboard_url);
    // A folder, not a URL, so frontend_url gives null for this configuration and application_url
    // falls back to the built-in origin.
    config.build.frontend_dist = FrontendFolder{"../www"};

    config.bundle.active = true;
    config.bundle.targets = AllTargets{};
    config.bundle.icon = {
        "icons/32x32.png",      "icons/64x64.png",   "icons/128x128.png",
        "icons/128x128@2x.png", "icons/256x256.png", "icons/512x512.png",
        "icons/icon.png",       "icons/icon.icns",   "icons/icon.ico",
    };
    return config;
}

}  // namespace morvik::context
