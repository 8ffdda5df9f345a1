/*
 * Traces a download to the navigation behind it and decides whether it is saved, asked about or
 * refused. Steps are kept in the order they were noted, and claiming one removes it, so one
 * gesture cannot vouch for two downloads.
 */
#include "downloads/start.hpp"

#include <algorithm>

namespace morvik::downloads {

void NavigationTrail::note(std::string uri, bool user_gesture, Clock::time_point now) {
    steps_.push_back({std::move(uri), user_gesture, now});
    while (steps_.size() > length) steps_.pop_front();
}

std::optional<bool> NavigationTrail::claim(std::string_view uri, Clock::time_point now) {
    std::erase_if(steps_, [&](const Step& step) { return now - step.at > max_age; });
    const auto newest = std::find_if(steps_.rbegin(), steps_.rend(),
                                     [&](const Step& step) { return step.uri == uri; });
    if (newest == steps_.rend()) return std::nullopt;
    const bool user_gesture = newest->user_gesture;
    // base() points one past the element of a reverse iterator, hence the step forward first.
    steps_.erase(std::next(newest).base());
    return user_gesture;
}

Start decide_start(bool user_asked, bool question_open) noexcept {
    if (user_asked) return Start::save;
    return question_open ? Start::refuse : Start::ask;
}

}  // namespace morvik::downloads
