#pragma once

// The bridge as the program assembles it, for unit tests, benchmarks and fuzz
// targets: the real access authority, the built-in families and an intake with
// a fixed invoke key and the application's own corva://localhost.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acl/authority.hpp"
#include "acl/catalogue.hpp"
#include "bridge/channel_store.hpp"
#include "bridge/families.hpp"
#include "bridge/intake.hpp"
#include "common/url.hpp"

namespace morvik::bridge::testing {

inline constexpr std::string_view test_invoke_key = "Kp7#a9w&Zq)Xe2!mB4v^";

inline acl::Authority program_authority() {
    auto catalogue = acl::build_catalogue();
    auto table = acl::build_grant_table(catalogue);
    return acl::Authority(std::move(catalogue), std::move(table));
}

// Runs each task at once, on the calling thread.
class InlineTasks final : public TaskRunner {
  public:
    void spawn(std::function<void()> task) override { task(); }
};

// The report sink of fuzz targets: a key-mismatch line must never show the key.
inline void trap_on_shown_key(std::string_view line) {
    if (line.find(test_invoke_key) != std::string_view::npos) __builtin_trap();
}

// `Tasks` is the runner the families hand their slow work to. `report` gets
// the line written for each call with a wrong invoke key.
template <class Tasks>
struct BridgeFixture {
    explicit BridgeFixture(std::function<void(std::string_view)> report,
                           acl::Authority authority_ = program_authority(),
                           std::string_view app_url = "corva://localhost",
                           std::vector<std::string> app_schemes = {})
        : authority(std::move(authority_)),
          families(make_builtin_families(acl::build_catalogue(), channels, tasks)),
          intake(authority, families,
                 IntakeSettings{std::string(test_invoke_key), Url::parse(app_url).value(),
                                std::move(app_schemes)},
                 std::move(report)) {}

    acl::SharedAuthority authority;
    ChannelStore channels;
    Tasks tasks;
    FamilyRegistry families;
    Intake intake;
};

}  // namespace morvik::bridge::testing
