/*
 * Checks which inputs count as an activation by the user, and how UserActivation hands one out:
 * the first consume takes it, and it ends unused after its lifetime or on forget. The tests pass
 * in each point in time, so nothing here waits on a real clock.
 */
#include "window_features/user_activation.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace morvik::window_features {
namespace {

using Kind = UserInput::Kind;
using namespace std::chrono_literals;

struct InputCase {
    UserInput input;
    bool activates;
};

class Inputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(Inputs, OnlyPressesThatMeanSomethingActivate) {
    EXPECT_EQ(activates(GetParam().input), GetParam().activates);
}

// A key press with either flag set does not activate, and a key release does not with or without
// them.
INSTANTIATE_TEST_SUITE_P(Events, Inputs,
                         ::testing::Values(InputCase{{Kind::button_press}, true},
                                           InputCase{{Kind::key_press}, true},
                                           InputCase{{Kind::key_press, true, false}, false},
                                           InputCase{{Kind::key_press, false, true}, false},
                                           InputCase{{Kind::key_release}, false},
                                           InputCase{{Kind::key_release, true, false}, false},
                                           InputCase{{Kind::key_release, false, true}, false}));

// The clock's epoch serves as a fixed start to which the tests add offsets.
const UserActivation::Clock::time_point t0{};

TEST(UserActivation, IsTakenByTheFirstThatAsks) {
    UserActivation activation;
    EXPECT_FALSE(activation.available(t0));
    EXPECT_FALSE(activation.consume(t0));
    activation.activated(t0);
    EXPECT_TRUE(activation.available(t0 + 10ms));
    EXPECT_TRUE(activation.consume(t0 + 10ms));
    // A hundred more asks of the same activation get nothing.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(activation.consume(t0 + 20ms));
    EXPECT_FALSE(activation.available(t0 + 20ms));
    activation.activated(t0 + 1s);
    EXPECT_TRUE(activation.consume(t0 + 1s));
}

TEST(UserActivation, LapsesUnusedAndGoesWithThePage) {
    UserActivation activation;
    activation.activated(t0);
    // The lifetime includes its last instant: available at exactly t0 + lifetime, gone one
    // millisecond later.
    EXPECT_TRUE(activation.available(t0 + UserActivation::lifetime));
    EXPECT_FALSE(activation.consume(t0 + UserActivation::lifetime + 1ms));
    activation.activated(t0);
    activation.forget();
    EXPECT_FALSE(activation.consume(t0));
    // An activation is not taken by what came before it.
    activation.activated(t0 + 1s);
    // The ask carries t0, one second before the activation, and is refused.
    EXPECT_FALSE(activation.consume(t0));
}

}  // namespace
}  // namespace morvik::window_features
