/*
 * Routes one call from a page: it asks the authority for a decision, splits the key, and answers
 * with a refusal, a plugin family or the application's handler. classify_origin supplies the
 * origin that the decision needs, so it has to run before dispatch.
 */
#include "acl/dispatch.hpp"

#include <algorithm>
#include <utility>

#include "common/page_names.hpp"

namespace morvik::acl {

// Without a bar the whole rest is the family and the command is empty: "plugin:log" gives "log"
// and "". The views point into the key, which must outlive them.
std::optional<PluginCommand> split_plugin_key(std::string_view key) noexcept {
    if (!key.starts_with(plugin_prefix)) return std::nullopt;
    const std::string_view rest = key.substr(plugin_prefix.size());
    const auto bar = rest.find('|');
    if (bar == std::string_view::npos) return PluginCommand{rest, {}};
    const std::string_view after = rest.substr(bar + 1);
    // Pieces after a second bar are not part of the command name.
    return PluginCommand{rest.substr(0, bar), after.substr(0, after.find('|'))};
}

Dispatch dispatch(const SharedAuthority& authority, std::string_view key,
                  const std::function<std::string()>& window_label, std::string_view webview_label,
                  const CallOrigin& origin) {
    auto answer = authority.decide(key, window_label, webview_label, origin);
    const auto plugin = split_plugin_key(key);

    // Application keys are checked only when the flag is set, and the channel fetch key is exempt
    // either way. An unchecked call goes on even without grants, with an empty list.
    const bool checked = (plugin || answer.check_app_commands) && key != channel_fetch_key;
    if (checked && !answer.grants) return Refuse{not_allowed_message(key)};

    std::vector<GrantEntry> grants;
    if (answer.grants) grants = std::move(*answer.grants);
    if (plugin) {
        return ToFamily{std::string(plugin->family), std::string(plugin->command),
                        std::move(grants)};
    }
    return ToAppHandler{std::string(key), std::move(grants)};
}

std::string not_allowed_message(std::string_view key) {
    std::string message = "Command ";
    message.append(key).append(" not allowed by ACL");
    return message;
}

std::string plugin_not_found_message(std::string_view name) {
    std::string message = "plugin ";
    message.append(name).append(" not found");
    return message;
}

std::string command_not_found_message(std::string_view name) {
    std::string message = "Command ";
    message.append(name).append(" not found");
    return message;
}

CallOrigin classify_origin(const Url& page, const Url& app_url,
                           const std::vector<std::string>& app_schemes) {
    // A corva host is opaque and keeps its letter case, so only the exact
    // name "localhost" is the application's own server.
    const bool own_scheme_page =
        page.scheme() == page_names::app_scheme && page.domain() == page_names::app_host;
    // A URL that cannot be a base has no host or port, so without the first test two "data:" pages
    // would compare equal and count as local.
    const bool under_app_url = !app_url.cannot_be_a_base() && page.scheme() == app_url.scheme() &&
                               page.host() == app_url.host() && page.port() == app_url.port();
    const bool registered_scheme =
        std::find(app_schemes.begin(), app_schemes.end(), page.scheme()) != app_schemes.end();
    // One reason is enough; a remote origin carries a copy of the page URL for pattern matching.
    if (own_scheme_page || under_app_url || registered_scheme) return LocalOrigin{};
    return RemoteOrigin{page};
}

}  // namespace morvik::acl
