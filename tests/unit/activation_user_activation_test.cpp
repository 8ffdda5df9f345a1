/*
 * Checks which input events count as a user activation and how long one can be used. Times are
 * passed in as arguments, so the tests step through the lifetime without sleeping. An activation
 * starts with note, is looked at with live, and ends when it expires, is consumed or is withdrawn;
 * the tests follow each of these ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "activation/user_activation.hpp"

namespace morvik::activation {
namespace {

using namespace std::chrono_literals;
using Kind = Input::Kind;

// An hour past the clock's epoch, so t0 can't be confused with a default-constructed time point.
const Clock::time_point t0 = Clock::time_point{} + 1h;

// --- Which input is the user's activation ------------------------------------

struct InputCase {
    std::string name;
    Input input;
    bool activates;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing row instead
// of the raw bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.name;
}

class Activates : public testing::TestWithParam<InputCase> {};

// Asks the free function and a fresh UserActivation about the same input, so the rule and the
// state that depends on it can't drift apart. The state is read at t0 itself: a press counts from
// its own instant.
TEST_P(Activates, OnlyAPressMeantForThePage) {
    EXPECT_EQ(activates(GetParam().input), GetParam().activates);
    UserActivation activation;
    activation.note(GetParam().input, t0);
    EXPECT_EQ(activation.live(t0), GetParam().activates);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Activates,
    testing::Values(
        InputCase{"button press", {.kind = Kind::button_press}, true},
        InputCase{"key press", {.kind = Kind::key_press}, true},
        InputCase{"button release", {.kind = Kind::button_release}, false},
        InputCase{"key release", {.kind = Kind::key_release}, false},
        InputCase{"modifier press", {.kind = Kind::key_press, .modifier_key = true}, false},
        InputCase{"modifier release", {.kind = Kind::key_release, .modifier_key = true}, false},
        InputCase{"Esc press", {.kind = Kind::key_press, .escape_key = true}, false},
        InputCase{"F11 press", {.kind = Kind::key_press, .window_key = true}, false},
        InputCase{"pointer motion", {.kind = Kind::other}, false}),
    [](const testing::TestParamInfo<InputCase>& param) {
        // GoogleTest allows only letters, digits and underscores in a parameter name, so "button
        // press" becomes "button_press". Names must also stay unique after this change.
        std::string name = param.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// --- Its lifetime and its use -----------------------------------------------------

TEST(UserActivation, NoneBeforeAnyInput) {
    UserActivation activation;
    EXPECT_FALSE(activation.live(t0));
    EXPECT_FALSE(activation.consume(t0));
}

// The end of the lifetime is inclusive: at exactly t0 + lifetime the activation is live, a
// millisecond later it is neither live nor consumable.
TEST(UserActivation, LivesItsLifetimeAndNoLonger) {
    UserActivation activation;
    activation.note({.kind = Kind::button_press}, t0);
    EXPECT_TRUE(activation.live(t0 + 500ms));
    EXPECT_TRUE(activation.live(t0 + lifetime));
    EXPECT_FALSE(activation.live(t0 + lifetime + 1ms));
    EXPECT_FALSE(activation.consume(t0 + lifetime + 1ms));
    // Not from before the press either.
    activation.note({.kind = Kind::button_press}, t0 + 10s);
    // The press lies at t0 + 10s, so a question about t0 + 9s must be answered with no, although
    // the two are close together.
    EXPECT_FALSE(activation.live(t0 + 9s));
}

// consume reports success once and ends the activation, well before its lifetime would have.
TEST(UserActivation, IsUsedUpOnce) {
    UserActivation activation;
    activation.note({.kind = Kind::key_press}, t0);
    EXPECT_TRUE(activation.consume(t0 + 1ms));
    EXPECT_FALSE(activation.live(t0 + 2ms));
    EXPECT_FALSE(activation.consume(t0 + 2ms));
}

// Had the release at 900ms renewed the press, the activation would last until t0 + lifetime +
// 900ms and still be live at the moment checked, 100ms after the first press runs out.
TEST(UserActivation, WhatIsNoActivationLeavesTheLastOneAsItWas) {
    UserActivation activation;
    activation.note({.kind = Kind::button_press}, t0);
    activation.note({.kind = Kind::button_release}, t0 + 900ms);
    activation.note({.kind = Kind::key_press, .modifier_key = true}, t0 + 900ms);
    // The release did not renew it.
    EXPECT_FALSE(activation.live(t0 + lifetime + 100ms));
    // Nor does a release bring back one that was used up.
    activation.note({.kind = Kind::key_press}, t0 + 2s);
    // Asserted because the release that follows proves nothing unless the activation was really
    // used up first.
    ASSERT_TRUE(activation.consume(t0 + 2s));
    activation.note({.kind = Kind::key_release}, t0 + 2s + 1ms);
    EXPECT_FALSE(activation.live(t0 + 2s + 2ms));
}

TEST(UserActivation, AWithdrawnActivationIsGone) {
    UserActivation activation;
    activation.note({.kind = Kind::button_press}, t0);
    activation.withdraw();
    EXPECT_FALSE(activation.live(t0));
    // The next press gives a new one.
    activation.note({.kind = Kind::button_press}, t0 + 1ms);
    EXPECT_TRUE(activation.live(t0 + 1ms));
}

}  // namespace
}  // namespace morvik::activation
