#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/url.hpp"

namespace morvik::acl {

class UrlPattern;

// Where a call comes from: a page of the application itself, or any other page.
struct LocalOrigin {};
struct RemoteOrigin {
    Url url;
};
using CallOrigin = std::variant<LocalOrigin, RemoteOrigin>;

// Execution context of a grant entry. A remote context keeps its pattern's
// source text beside the compiled form, shared between copies of the entry.
struct LocalContext {};
struct RemoteContext {
    std::string source;
    std::shared_ptr<const UrlPattern> pattern;
};
using ExecutionContext = std::variant<LocalContext, RemoteContext>;

struct GrantEntry {
    ExecutionContext context;
    std::vector<std::string> window_patterns;   // shell-style globs over window labels
    std::vector<std::string> webview_patterns;  // shell-style globs over web-view labels
    std::optional<std::uint64_t> scope_id;
};

struct ResolvedScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

// Maps keyed by text order by bytes and look up by string_view without a copy.
using CommandGrants = std::map<std::string, std::vector<GrantEntry>, std::less<>>;

struct GrantTable {
    CommandGrants allowed;
    CommandGrants denied;
    std::map<std::uint64_t, ResolvedScope> command_scopes;
    std::map<std::string, ResolvedScope, std::less<>> global_scopes;
    // When set, keys without "plugin:" are decided on this table too.
    bool check_app_commands = false;
};

}  // namespace morvik::acl
