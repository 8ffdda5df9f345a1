#pragma once

// Small fixtures shared by the bridge tests: the bridge of bridge_fixture.hpp
// with tasks that wait to be run, and recorders for replies and scripts.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/call.hpp"
#include "bridge_fixture.hpp"

namespace morvik::bridge::testing {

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

inline Caller caller(std::string window_label = "main", std::string webview_label = "main") {
    return Caller{std::move(webview_label), [label = std::move(window_label)] { return label; }};
}

// Keeps every key-mismatch line in `reported`.
struct Bridge : BridgeFixture<QueuedTasks> {
    explicit Bridge(acl::Authority authority_ = program_authority(),
                    std::string app_url = "corva://localhost",
                    std::vector<std::string> app_schemes = {})
        : BridgeFixture([this](std::string_view line) { reported.emplace_back(line); },
                        std::move(authority_), app_url, std::move(app_schemes)) {}

    CallRequest request(std::string key, std::string_view origin = dashboard,
                        CallBody body = nlohmann::json::object(), HeaderMap headers = {},
                        std::string_view invoke_key = test_invoke_key) {
        return CallRequest{
            std::move(key),         1, 2, url(origin), std::move(body), std::move(headers),
            std::string(invoke_key)};
    }

    std::vector<std::string> reported;
};

}  // namespace morvik::bridge::testing
