#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/url.hpp"

namespace morvik::permissions {

// What a page asks for.
enum class Request {
    notifications,
    geolocation,
    camera_or_microphone,
    device_info,
    pointer_lock,
    clipboard,
    media_keys,
    website_data,
    other,
};

// The user's answer to a page that asked to show notifications.
enum class Answer { allow, block };

enum class Decision {
    refuse,  // answered no at once, without a word to the user
    grant,   // answered yes at once: the user allowed it before
    ask,     // the notification bar asks the user
    wait,    // the bar already asks: this request gets the same answer
};

// Only notifications are ever asked for, and only for a page with an origin
// of its own (http or https): everything else a page asks for is refused
// without a prompt. A remembered answer is given at once; while the bar asks,
// further requests wait for the user's answer instead of raising bars.
Decision decide(Request request, bool has_origin, std::optional<Answer> remembered,
                bool asking) noexcept;

// How long the notification bar's answers take no click after it comes up:
// the page decides when it comes, and must not bring it under a click the
// user meant for the page.
inline constexpr std::chrono::milliseconds answer_delay{500};

// The question of the notification bar: "<site> wants to show notifications".
std::string notification_question(std::string_view site);

// How the bar names the origin an answer is remembered for: its host, with
// the scheme when it is not https and the port when it is not the scheme's
// own, so that two origins the answer keeps apart never read alike
// ("dashboard.example", "http://127.0.0.1:8080", "example.com:8443").
std::string site_name(const Url& url);

}  // namespace morvik::permissions
