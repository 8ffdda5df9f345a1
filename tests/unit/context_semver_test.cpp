/*
 * Pins down parse_semver and the comparisons of SemVer. Accepted texts are split into parts and
 * printed back, refused texts must be quoted in the error, and a sorted list checks the order of
 * precedence. Equality is stricter than that order, because it also looks at the build part.
 */
#include "context/semver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvik::context {
namespace {

using Ids = std::vector<std::string>;

struct Parsed {
    const char* text;
    std::uint64_t major, minor, patch;
    Ids pre_release;
    Ids build;
};

class SemVerParses : public testing::TestWithParam<Parsed> {};

// The round trip through to_string shows that parsing loses nothing, such as the leading zeros in
// build part "007".
TEST_P(SemVerParses, IntoItsPartsAndPrintsBackTheSameText) {
    const auto& c = GetParam();
    auto version = parse_semver(c.text);
    ASSERT_TRUE(version) << version.error();
    EXPECT_EQ(version->major, c.major);
    EXPECT_EQ(version->minor, c.minor);
    EXPECT_EQ(version->patch, c.patch);
    EXPECT_EQ(version->pre_release, c.pre_release);
    EXPECT_EQ(version->build, c.build);
    EXPECT_EQ(version->to_string(), c.text);
}

// A leading zero is fine in a pre-release identifier that is not purely numeric ("0a") and in a
// build identifier ("007"), but "-01" is refused in the table below. In "1.0.0--" the first hyphen
// is the separator and the second is the identifier. The last row is 2^64 - 1, the largest value
// the number fields hold.
INSTANTIATE_TEST_SUITE_P(
    Texts, SemVerParses,
    testing::Values(Parsed{"1.0.1", 1, 0, 1, {}, {}}, Parsed{"0.0.0", 0, 0, 0, {}, {}},
                    Parsed{"10.20.30", 10, 20, 30, {}, {}},
                    Parsed{"1.2.3-alpha", 1, 2, 3, {"alpha"}, {}},
                    Parsed{"1.2.3-alpha.1.x-y", 1, 2, 3, {"alpha", "1", "x-y"}, {}},
                    Parsed{"1.2.3-0", 1, 2, 3, {"0"}, {}}, Parsed{"1.2.3-0a", 1, 2, 3, {"0a"}, {}},
                    Parsed{"1.2.3+build.007", 1, 2, 3, {}, {"build", "007"}},
                    Parsed{"1.2.3-rc.1+sha.5114f85", 1, 2, 3, {"rc", "1"}, {"sha", "5114f85"}},
                    Parsed{"1.0.0--", 1, 0, 0, {"-"}, {}},
                    Parsed{"18446744073709551615.0.0", 18446744073709551615ULL, 0, 0, {}, {}}));

class SemVerRejects : public testing::TestWithParam<const char*> {};

TEST_P(SemVerRejects, WithAMessageNamingTheText) {
    std::string text = GetParam();
    auto version = parse_semver(text);
    ASSERT_FALSE(version) << text;
    EXPECT_NE(version.error().find("invalid semantic version `" + text + "`"), std::string::npos)
        << version.error();
}

// Among the less obvious rows: 18446744073709551616 is one past the 64-bit maximum and must be
// refused, not wrapped to 0, and "1.0.1+b-c+d" fails at its second plus, as a hyphen is allowed
// within a build identifier.
INSTANTIATE_TEST_SUITE_P(Texts, SemVerRejects,
                         testing::Values("", "1", "1.0", "1.0.", "1..0", "v1.0.1", " 1.0.1",
                                         "1.0.1 ", "01.0.1", "1.00.1", "1.0.01", "1.0.1-", "1.0.1+",
                                         "1.0.1-a..b", "1.0.1-01", "1.0.1-a+", "1.0.1+a..b",
                                         "1.0.1-a_b", "1.0.1+é", "1.0.1.4", "-1.0.1", "1.0.x",
                                         "18446744073709551616.0.0", "1.0.1+b-c+d"));

TEST(SemVer, RejectsAnEmbeddedNulByte) {
    // The explicit length of 6 takes in the NUL; a view made from the bare literal would end at
    // "1.0.1" and parse.
    EXPECT_FALSE(parse_semver(std::string_view("1.0.1\0", 6)));
}

TEST(SemVer, OrdersByPrecedence) {
    // The ordering example of semver 2.0.0, lowest first.
    const std::vector<const char*> ascending = {"1.0.0-alpha",
                                                "1.0.0-alpha.1",
                                                "1.0.0-alpha.beta",
                                                "1.0.0-beta",
                                                "1.0.0-beta.2",
                                                "1.0.0-beta.11",
                                                "1.0.0-rc.1",
                                                "1.0.0",
                                                "1.0.1",
                                                "1.1.0",
                                                "2.0.0-99999999999999999999",
                                                "2.0.0-100000000000000000000",
                                                "2.0.0",
                                                "10.0.0"};
    // Checks neighbours only, in both directions. The 20-digit and 21-digit pre-release numbers
    // exceed 64 bits, so they must be ordered by value without being stored in an integer;
    // compared as text, "1000..." would sort before "999...".
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        auto lower = parse_semver(ascending[i]);
        auto higher = parse_semver(ascending[i + 1]);
        ASSERT_TRUE(lower && higher) << ascending[i] << " " << ascending[i + 1];
        EXPECT_TRUE(*lower < *higher) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_TRUE(*higher > *lower) << ascending[i + 1] << " > " << ascending[i];
    }
}

TEST(SemVer, BuildPartDoesNotChangePrecedenceButDoesChangeEquality) {
    auto plain = parse_semver("1.0.1");
    auto built = parse_semver("1.0.1+nightly");
    ASSERT_TRUE(plain && built);
    // Two versions can tie under <=> and still differ under ==, so a tie in the ordering does not
    // mean the same version.
    EXPECT_TRUE(std::is_eq(*plain <=> *built));
    EXPECT_NE(*plain, *built);
}

TEST(SemVer, ProductVersionComparesAsOneZeroOne) {
    auto version = parse_semver("1.0.1");
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, (SemVer{1, 0, 1, {}, {}}));
    EXPECT_TRUE(std::is_eq(*version <=> SemVer{1, 0, 1, {}, {}}));
    EXPECT_TRUE(*version > (SemVer{1, 0, 1, {"rc"}, {}}));
    EXPECT_TRUE(*version < (SemVer{1, 0, 2, {}, {}}));
}

}  // namespace
}  // namespace morvik::context
