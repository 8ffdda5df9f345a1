/*
 * Checks the built-in window icon as raw RGBA bytes: its size and opacity, that repeated calls
 * return the same object, a rough measure of its look, and a byte-for-byte match with the PNG
 * named by MORVIK_ICON_32, decoded through libpng.
 */
#include "context/icon.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace morvik::context {
namespace {

TEST(DefaultWindowIcon, IsThirtyTwoSquareOpaqueRgba) {
    const Icon& icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Four bytes a pixel put alpha at offsets 3, 7, 11 and so on; 32 x 32 x 4 gives the 4096
    // bytes.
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
        // Integer luma with weights that add up to 1000, so white gives 255 and black 0.
        int luminance = (299 * rgba[at] + 587 * rgba[at + 1] + 114 * rgba[at + 2]) / 1000;
        luminance_sum += luminance;
        if (luminance > 180) ++light_pixels;
        // Packs red, green and blue into 24 bits, so the set counts distinct colours.
        colours.insert(std::uint32_t{rgba[at]} << 16 | std::uint32_t{rgba[at + 1]} << 8 |
                       rgba[at + 2]);
    }
    EXPECT_LT(luminance_sum / 1024, 90) << "mean luminance";
    EXPECT_GT(light_pixels, 20) << "the glyph should stand out";
    EXPECT_GT(colours.size(), 2u) << "a picture, not a flat square";
}

// The launcher's 32 x 32 icon file is the window's own icon: whoever redraws
// one without the other sees this fail.
TEST(DefaultWindowIcon, ShowsTheSamePixelsAsTheShippedThirtyTwoPixelFile) {
    png_image image{};
    // libpng's simplified API refuses an image whose version is not set.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, MORVIK_ICON_32)) << image.message;
    // Set between the two read calls: it makes libpng convert to 8-bit RGBA whatever the file
    // stores, and PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 32u);
    std::vector<std::uint8_t> file_pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, file_pixels.data(), 0, nullptr))
        << image.message;

    const auto& built_in = default_window_icon().rgba;
    ASSERT_EQ(file_pixels.size(), built_in.size());
    auto [file_at, built_in_at] =
        std::mismatch(file_pixels.begin(), file_pixels.end(), built_in.begin(), built_in.end());
    EXPECT_TRUE(file_at == file_pixels.end())
        << "first difference at pixel " << (file_at - file_pixels.begin()) / 4;
}

}  // namespace
}  // namespace morvik::context
