/*
 * Checks that listeners are matched by exact event name and window label: nothing is heard before
 * the first add, and afterwards a label in different case or another event still finds none.
 */
#include "bridge/event_listeners.hpp"

#include <gtest/gtest.h>

namespace morvik::bridge {
namespace {

TEST(EventListeners, AnswersByEventAndWindowLabel) {
    EventListeners listeners;
    EXPECT_FALSE(listeners.listens("corva://close-requested", "main"));
    listeners.add("corva://close-requested",
                  {EventListeners::Target::Kind::webview_window, "main"});
    EXPECT_TRUE(listeners.listens("corva://close-requested", "main"));
    EXPECT_FALSE(listeners.listens("corva://close-requested", "Main"));
    EXPECT_FALSE(listeners.listens("corva://destroyed", "main"));
}

}  // namespace
}  // namespace morvik::bridge
