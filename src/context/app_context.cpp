/*
 * Assembles the start-up context from the dashboard address, version text and assets.
 * Configuration comes first, then the package identity, then the access-control authority, and the
 * finished parts are moved into one AppContext that the caller owns.
 */
#include "context/app_context.hpp"

#include <utility>

#include "acl/catalogue.hpp"
#include "common/panic.hpp"

namespace morvik::context {
namespace {

PackageIdentity make_identity(std::string_view version_text) {
    auto version = parse_semver(version_text);
    if (!version) panic(version.error());
    return PackageIdentity{std::string(product_name), std::move(version).value(), package_authors,
                           package_description, package_short_name};
}

}  // namespace

AppContext build_context_with(std::string_view dashboard_url, std::string_view version,
                              AssetSet assets) {
    // Identity texts, main window, build and bundle sections; both parses of
    // the dashboard address happen here.
    Config config = make_config(dashboard_url);
    // Replaces the version make_config filled in, so the configuration and the package identity
    // below both come from the same text.
    config.identity.version = std::string(version);

    PackageIdentity package = make_identity(version);

    acl::Catalogue catalogue = acl::build_catalogue();
    // The grant table is derived from the catalogue, so it must be built before the catalogue is
    // moved into the authority.
    acl::GrantTable grants = acl::build_grant_table(catalogue);
    auto authority = std::make_unique<acl::SharedAuthority>(
        acl::Authority(std::move(catalogue), std::move(grants)));

    // The icon is held by plain pointer, so the context doesn't own it.
    AppContext context{
        .config = std::move(config),
        .assets = std::move(assets),
        .default_icon = &default_window_icon(),
        .app_icon = std::nullopt,
        .package = std::move(package),
        .pattern = Pattern::brownfield,
        .authority = std::move(authority),
        .plugin_scripts = std::nullopt,
        .fixed_memory_limit_mib = std::nullopt,
    };
    return context;
}

}  // namespace morvik::context
