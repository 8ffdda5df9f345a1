/*
 * Records page listeners by event name and answers whether a window has one; a single lock covers
 * both, so threads may add and ask at once.
 */
#include "bridge/event_listeners.hpp"

#include <algorithm>

namespace morvik::bridge {

void EventListeners::add(std::string event, Target target) {
    std::lock_guard guard(lock_);
    listeners_[std::move(event)].push_back(std::move(target));
}

bool EventListeners::listens(std::string_view event, std::string_view window_label) const {
    std::lock_guard guard(lock_);
    auto it = listeners_.find(event);
    if (it == listeners_.end()) return false;
    // Kind is ignored: a target matches by label alone, and repeated entries do not change the
    // answer.
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const Target& target) { return target.label == window_label; });
}

}  // namespace morvik::bridge
