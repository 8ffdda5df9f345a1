#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "acl/authority.hpp"
#include "bridge/call.hpp"
#include "bridge/families.hpp"
#include "common/url.hpp"

namespace morvik::bridge {

struct IntakeSettings {
    std::string invoke_key;
    Url app_url;                           // corva://localhost here
    std::vector<std::string> app_schemes;  // schemes the application registered (none)
};

// The one native entry point of both carriers: origin test, invoke-key check,
// access decision, dispatch.
class Intake {
  public:
    // `report_key_mismatch` receives the one line written for a call that
    // presented a wrong invoke key (it never contains the key).
    Intake(const acl::SharedAuthority& authority, FamilyRegistry& families, IntakeSettings settings,
           std::function<void(std::string_view)> report_key_mismatch);

    // Byte comparison in constant time; on mismatch reports its line, which
    // names the called command (bounded, escaped) but never either key.
    bool check_invoke_key(std::string_view presented, std::string_view command = {}) const;

    // Runs one call. A call with a wrong key is dropped: no reply at all.
    void handle(CallRequest request, Caller caller, ReplyRoute route);

    const IntakeSettings& settings() const noexcept { return settings_; }

  private:
    const acl::SharedAuthority& authority_;
    FamilyRegistry& families_;
    IntakeSettings settings_;
    std::function<void(std::string_view)> report_key_mismatch_;
};

}  // namespace morvik::bridge
