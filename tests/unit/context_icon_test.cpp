#include "context/icon.hpp"

#include <gtest/gtest.h>

#include <set>

namespace morvik::context {
namespace {

TEST(DefaultWindowIcon, IsThirtyTwoSquareOpaqueRgba) {
    const Icon& icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    for (std::size_t at = 3; at < icon.rgba.size(); at += 4) {
        ASSERT_EQ(icon.rgba[at], 255) << "alpha of pixel " << at / 4;
    }
}

TEST(DefaultWindowIcon, IsOneSharedConstantNotACopy) {
    EXPECT_EQ(&default_window_icon(), &default_window_icon());
    EXPECT_EQ(default_window_icon().rgba.data(), default_window_icon().rgba.data());
}

TEST(DefaultWindowIcon, IsADarkPictureWithALightGlyph) {
    const auto& rgba = default_window_icon().rgba;
    long luminance_sum = 0;
    int light_pixels = 0;
    std::set<std::uint32_t> colours;
    for (std::size_t at = 0; at < rgba.size(); at += 4) {
        int luminance = (299 * rgba[at] + 587 * rgba[at + 1] + 114 * rgba[at + 2]) / 1000;
        luminance_sum += luminance;
        if (luminance > 180) ++light_pixels;
        colours.insert(std::uint32_t{rgba[at]} << 16 | std::uint32_t{rgba[at + 1]} << 8 |
                       rgba[at + 2]);
    }
    EXPECT_LT(luminance_sum / 1024, 90) << "mean luminance";
    EXPECT_GT(light_pixels, 20) << "the glyph should stand out";
    EXPECT_GT(colours.size(), 2u) << "a picture, not a flat square";
}

}  // namespace
}  // namespace morvik::context
