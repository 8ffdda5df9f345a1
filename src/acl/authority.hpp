#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acl/catalogue.hpp"
#include "acl/grant.hpp"

namespace morvik::acl {

// The runtime form of the catalogue and the grant table. Immutable after
// construction; every call from a page is decided here.
class Authority {
  public:
    Authority(Catalogue catalogue, GrantTable table);

    // No access, or the matching entries copied in table order.
    std::optional<std::vector<GrantEntry>> resolve(std::string_view key,
                                                   std::string_view window_label,
                                                   std::string_view webview_label,
                                                   const CallOrigin& origin) const;
    bool check_app_commands() const noexcept { return table_.check_app_commands; }
    const Catalogue& catalogue() const noexcept { return catalogue_; }
    const GrantTable& table() const noexcept { return table_; }

  private:
    Catalogue catalogue_;
    GrantTable table_;
    // Scope state caches: one per command scope id, one for global scopes.
    // Empty in this program; kept so that scoped grants have a home.
    std::map<std::uint64_t, std::vector<nlohmann::json>> scope_caches_;
    std::vector<nlohmann::json> global_scope_cache_;
};

// The authority behind its one lock, as the application state holds it.
class SharedAuthority {
  public:
    explicit SharedAuthority(Authority authority) : authority_(std::move(authority)) {}

    struct Answer {
        std::optional<std::vector<GrantEntry>> grants;
        bool check_app_commands = false;
    };
    // Takes the authority's lock, then calls `window_label` (which takes the
    // calling window's lock inside it, as the lock order requires), resolves,
    // and reads the application-command flag before releasing.
    Answer decide(std::string_view key, const std::function<std::string()>& window_label,
                  std::string_view webview_label, const CallOrigin& origin) const;

    // The catalogue never changes after construction, so reading it needs no lock.
    const Catalogue& catalogue() const noexcept { return authority_.catalogue(); }

  private:
    mutable std::mutex lock_;
    Authority authority_;
};

}  // namespace morvik::acl
