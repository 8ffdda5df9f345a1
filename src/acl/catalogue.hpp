#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "acl/grant.hpp"

namespace morvik::acl {

struct Permission {
    std::string identifier;  // equal to its name in the manifest
    std::optional<std::string> description;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<nlohmann::json>> scope_allow;
    std::optional<std::vector<nlohmann::json>> scope_deny;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    // "allow-x" names a permission of the same manifest; "<manifest>:<name>"
    // one of another manifest ("core:window:default" is a default set).
    std::vector<std::string> members;
};

struct Manifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, Permission, std::less<>> permissions;
    std::map<std::string, PermissionSet, std::less<>> sets;
};

// Manifest key to manifest, ordered by key bytes.
using Catalogue = std::map<std::string, Manifest, std::less<>>;

// The eleven manifests of the built-in families, generated from their command
// lists by the allow-/deny- rule.
Catalogue build_catalogue();

// Every command key ("plugin:<family>|<command>") that `permission` reaches
// ("core:default", say), in byte order; denied commands of what it reaches go
// to `denied`. Names are resolved through the catalogue.
struct Expansion {
    std::vector<std::string> allowed;
    std::vector<std::string> denied;
};
Expansion expand(const Catalogue& catalogue, std::string_view permission);

// The one grant of this program: core:default for local pages of window main.
GrantTable build_grant_table(const Catalogue& catalogue);

}  // namespace morvik::acl
