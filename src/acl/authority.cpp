/*
 * Decides whether a call may run by matching its key, labels and origin against the grant table.
 * Authority::resolve does the lookup with the helpers below; SharedAuthority::decide wraps it in
 * the lock and reads the application-command flag under the same lock, so both belong to one
 * answer.
 */
#include "acl/authority.hpp"

#include <utility>

#include "acl/glob.hpp"
#include "acl/url_pattern.hpp"

namespace morvik::acl {

namespace {

// A local grant fits only a local page and a remote grant only a remote one. A remote grant whose
// pattern is null fits nothing.
bool context_matches(const ExecutionContext& context, const CallOrigin& origin) {
    if (std::holds_alternative<LocalContext>(context)) {
        return std::holds_alternative<LocalOrigin>(origin);
    }
    const auto* remote = std::get_if<RemoteOrigin>(&origin);
    if (remote == nullptr) return false;
    const auto& pattern = std::get<RemoteContext>(context).pattern;
    return pattern != nullptr && pattern->matches(remote->url);
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
    for (const auto& pattern : patterns) {
        if (glob_match(pattern, label)) return true;
    }
    return false;
}

// Either label is enough: an entry with window pattern "main" and no web-view patterns covers each
// web view of that window. With both lists empty an entry matches nothing.
bool labels_match(const GrantEntry& entry, std::string_view window_label,
                  std::string_view webview_label) {
    return any_matches(entry.webview_patterns, webview_label) ||
           any_matches(entry.window_patterns, window_label);
}

}  // namespace

Authority::Authority(Catalogue catalogue, GrantTable table)
    : catalogue_(std::move(catalogue)), table_(std::move(table)) {
    for (const auto& [id, scope] : table_.command_scopes) scope_caches_.try_emplace(id);
}

std::optional<std::vector<GrantEntry>> Authority::resolve(std::string_view key,
                                                          std::string_view window_label,
                                                          std::string_view webview_label,
                                                          const CallOrigin& origin) const {
    // Denials come first and look at the origin alone, so a denied entry refuses the key whatever
    // labels its patterns name.
    if (const auto denied = table_.denied.find(key); denied != table_.denied.end()) {
        for (const auto& entry : denied->second) {
            if (context_matches(entry.context, origin)) return std::nullopt;
        }
    }
    const auto allowed = table_.allowed.find(key);
    if (allowed == table_.allowed.end()) return std::nullopt;

    std::vector<GrantEntry> grants;
    for (const auto& entry : allowed->second) {
        if (context_matches(entry.context, origin) &&
            labels_match(entry, window_label, webview_label)) {
            grants.push_back(entry);
        }
    }
    // An empty list becomes nullopt, so a returned list holds at least one grant.
    if (grants.empty()) return std::nullopt;
    return grants;
}

SharedAuthority::Answer SharedAuthority::decide(std::string_view key,
                                                const std::function<std::string()>& window_label,
                                                std::string_view webview_label,
                                                const CallOrigin& origin) const {
    const std::lock_guard guard(lock_);
    const std::string label = window_label();
    return {authority_.resolve(key, label, webview_label, origin), authority_.check_app_commands()};
}

}  // namespace morvik::acl
