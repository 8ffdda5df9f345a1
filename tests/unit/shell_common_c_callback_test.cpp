/*
 * Checks that guarded<f> wraps a C++ function as a noexcept function pointer: arguments and
 * results pass through, while an exception or a panic inside ends the process with status 101.
 */
#include "shell/common/c_callback.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

namespace morvik::shell {
namespace {

int twice(int value) {
    return value * 2;
}

// remember returns nothing, so its call is observed through this variable.
int last_seen = 0;
void remember(int value) {
    last_seen = value;
}

int throws(int) {
    throw std::runtime_error("thrown inside a handler");
}

void panics(const char* message) {
    panic(message);
}

TEST(GuardedCallback, PassesArgumentsAndResultsThrough) {
    // Since C++17 noexcept is part of a function's type, so losing it breaks the build here.
    static_assert(std::is_same_v<decltype(guarded<twice>), int (*const)(int) noexcept>);
    EXPECT_EQ(guarded<twice>(21), 42);
    guarded<remember>(7);
    EXPECT_EQ(last_seen, 7);
}

TEST(GuardedCallbackDeathTest, AnExceptionEndsTheProcessWith101InsteadOfUnwindingIntoC) {
    // The call runs in a child process, whose exit status and error output are matched.
    EXPECT_EXIT(guarded<throws>(1), testing::ExitedWithCode(101), "thrown inside a handler");
    EXPECT_EXIT(guarded<panics>("the handler panicked"), testing::ExitedWithCode(101),
                "panicked at .*\nthe handler panicked");
}

}  // namespace
}  // namespace morvik::shell
