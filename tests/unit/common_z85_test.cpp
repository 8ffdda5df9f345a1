/*
 * Checks z85_encode on 8 and 16 bytes, where each group of four bytes becomes five characters, and
 * on a length it refuses.
 */
#include "common/z85.hpp"

#include <gtest/gtest.h>

#include <array>

namespace morvik {
namespace {

TEST(Z85, EncodesTheZeroMqReferenceVector) {
    // The test vector of ZeroMQ RFC 32.
    constexpr std::array<unsigned char, 8> raw{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    std::array<std::byte, 8> bytes{};
    for (std::size_t i = 0; i < raw.size(); ++i) bytes[i] = std::byte{raw[i]};
    EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, SixteenBytesGiveTwentyCharacters) {
    // Four groups of zero bytes at five characters each: 16 / 4 * 5 = 20.
    std::array<std::byte, 16> zeros{};
    auto text = z85_encode(zeros);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "00000000000000000000");
}

TEST(Z85, RefusesLengthsThatAreNotMultiplesOfFour) {
    std::array<std::byte, 3> odd{};
    EXPECT_FALSE(z85_encode(odd));
}

}  // namespace
}  // namespace morvik
