#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace morvik::downloads {

// The navigations a web view made lately, each with whether a user gesture
// started it, so that a download can be traced to the navigation that turned
// into it (a link with a download attribute, a response WebKit cannot show).
// Morvik's own menu items and buttons note what they download as asked for
// by the user.
class NavigationTrail {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t length = 32;
    static constexpr std::chrono::minutes max_age{5};

    void note(std::string uri, bool user_gesture, Clock::time_point now);

    // Whether a user gesture started the newest navigation to `uri` that is
    // not older than max_age, which no download has claimed yet; that
    // navigation is then claimed. Nullopt when there is none.
    std::optional<bool> claim(std::string_view uri, Clock::time_point now);

  private:
    struct Step {
        std::string uri;
        bool user_gesture;
        Clock::time_point at;
    };
    std::deque<Step> steps_;
};

enum class Start { save, ask, refuse };

// A download the user asked for is saved. Any other, which the page started
// on its own (from a timer, on load), is put to the user, one question at a
// time: while a question is open, the page's next such downloads are refused.
Start decide_start(bool user_asked, bool question_open) noexcept;

}  // namespace morvik::downloads
