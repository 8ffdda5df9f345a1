#pragma once

// Small fixtures shared by the bridge tests: a real access authority, the
// built-in families, an intake, and recorders for replies and scripts.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acl/authority.hpp"
#include "acl/catalogue.hpp"
#include "bridge/call.hpp"
#include "bridge/families.hpp"
#include "bridge/intake.hpp"
#include "bridge/message_carrier.hpp"
#include "common/url.hpp"

namespace morvik::bridge::testing {

inline constexpr std::string_view test_invoke_key = "Kp7#a9w&Zq)Xe2!mB4v^";
inline constexpr std::string_view dashboard = "https://dashboard.morvik.app";

inline Url url(std::string_view text) {
    return Url::parse(text).value();
}

// Runs tasks only when told to, so a test can see that an answer waits for its task.
class QueuedTasks final : public TaskRunner {
  public:
    void spawn(std::function<void()> task) override { queued.push_back(std::move(task)); }
    void run_all() {
        auto tasks = std::move(queued);
        queued.clear();
        for (auto& task : tasks) task();
    }
    std::vector<std::function<void()>> queued;
};

struct Replies {
    std::vector<Reply> got;
    ReplyRoute route() {
        return [this](Reply reply) { got.push_back(std::move(reply)); };
    }
    // The text of the one failure received ("" when the reply was not one).
    std::string failure_text() const {
        if (got.size() != 1) return "<" + std::to_string(got.size()) + " replies>";
        const auto* failure = std::get_if<Failure>(&got.front());
        if (failure == nullptr || !failure->value.is_string()) return "<not a failure text>";
        return failure->value.get<std::string>();
    }
};

inline acl::Authority program_authority() {
    auto catalogue = acl::build_catalogue();
    auto table = acl::build_grant_table(catalogue);
    return acl::Authority(std::move(catalogue), std::move(table));
}

inline Caller caller(std::string window_label = "main", std::string webview_label = "main") {
    return Caller{std::move(webview_label), [label = std::move(window_label)] { return label; }};
}

struct Bridge {
    explicit Bridge(acl::Authority authority_ = program_authority(),
                    std::string app_url = "corva://localhost",
                    std::vector<std::string> app_schemes = {})
        : authority(std::move(authority_)),
          families(make_builtin_families(acl::build_catalogue(), channels, tasks)),
          intake(authority, families,
                 IntakeSettings{std::string(test_invoke_key), url(app_url), std::move(app_schemes)},
                 [this](std::string_view line) { reported.emplace_back(line); }) {}

    CallRequest request(std::string key, std::string_view origin = dashboard,
                        CallBody body = nlohmann::json::object(), HeaderMap headers = {},
                        std::string_view invoke_key = test_invoke_key) {
        return CallRequest{
            std::move(key),         1, 2, url(origin), std::move(body), std::move(headers),
            std::string(invoke_key)};
    }

    acl::SharedAuthority authority;
    ChannelStore channels;
    QueuedTasks tasks;
    FamilyRegistry families;
    std::vector<std::string> reported;
    Intake intake;
};

}  // namespace morvik::bridge::testing
