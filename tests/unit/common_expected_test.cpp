#include "common/expected.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvik {
namespace {

Expected<void> done_unless(bool fail) {
    if (fail) return Unexpected{"no room left"};
    return {};
}

TEST(ExpectedVoid, SaysWhetherItWorkedAndWhyNot) {
    const auto worked = done_unless(false);
    EXPECT_TRUE(worked.has_value());
    EXPECT_TRUE(static_cast<bool>(worked));

    const auto failed = done_unless(true);
    EXPECT_FALSE(failed.has_value());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.error(), "no room left");
}

TEST(ExpectedVoid, HandsItsReasonOn) {
    auto failed = done_unless(true);
    const std::string reason = std::move(failed).error();
    EXPECT_EQ(reason, "no room left");
}

TEST(Expected, HoldsAValueOrAReason) {
    const Expected<int> value = 7;
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 7);
    const Expected<int> reason = Unexpected{"not a number"};
    ASSERT_FALSE(reason);
    EXPECT_EQ(reason.error(), "not a number");
}

}  // namespace
}  // namespace morvik
