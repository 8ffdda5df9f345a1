#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "acl/authority.hpp"
#include "common/page_names.hpp"

namespace morvik::acl {

inline constexpr std::string_view channel_fetch_key = page_names::channel_fetch_command;
inline constexpr std::string_view plugin_prefix = "plugin:";

// "plugin:window|title|x" -> family "window", command "title". For a key
// without the prefix, nullopt.
struct PluginCommand {
    std::string_view family;
    std::string_view command;
};
std::optional<PluginCommand> split_plugin_key(std::string_view key) noexcept;

// What the dispatch step does with one call once its key has been checked.
struct Refuse {
    std::string message;  // "Command <key> not allowed by ACL"
};
struct ToFamily {
    std::string family;
    std::string command;
    std::vector<GrantEntry> grants;  // empty when the check did not apply
};
struct ToAppHandler {
    std::string key;
    std::vector<GrantEntry> grants;
};
using Dispatch = std::variant<Refuse, ToFamily, ToAppHandler>;

Dispatch dispatch(const SharedAuthority& authority, std::string_view key,
                  const std::function<std::string()>& window_label, std::string_view webview_label,
                  const CallOrigin& origin);

// The refusal texts of the dispatch step.
std::string not_allowed_message(std::string_view key);         // "Command K not allowed by ACL"
std::string plugin_not_found_message(std::string_view name);   // "plugin F not found"
std::string command_not_found_message(std::string_view name);  // "Command N not found"

}  // namespace morvik::acl

namespace morvik::acl {

// The origin rule: a page is local when its URL is corva://localhost..., or
// shares scheme, host and port with the application URL (which must be able to
// serve as a base), or uses one of the application's own registered schemes.
CallOrigin classify_origin(const Url& page, const Url& app_url,
                           const std::vector<std::string>& app_schemes);

}  // namespace morvik::acl
