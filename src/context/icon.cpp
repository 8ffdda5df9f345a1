/*
 * Paints the default window icon while the program is compiled and hands out a reference to it.
 * For each pixel the painter works out a background colour, counts how many of 16 sample points
 * fall on the glyph's strokes, and blends towards the glyph colour by that share. The Icon is a
 * view of the finished array, so callers share one image.
 */
#include "context/icon.hpp"

#include <array>
#include <cstddef>

namespace morvik::context {
namespace {

constexpr std::uint32_t icon_size = 32;
constexpr std::size_t icon_bytes = std::size_t{icon_size} * icon_size * 4;

struct Rgb {
    int r, g, b;
};

constexpr Rgb slate_top{34, 42, 56};
constexpr Rgb slate_bottom{22, 27, 37};
constexpr Rgb frame{52, 63, 82};
constexpr Rgb glyph{226, 232, 240};

struct Segment {
    double x0, y0, x1, y1;
};

// A light "M" drawn as four strokes, in pixel coordinates of a 32 x 32 grid.
constexpr std::array<Segment, 4> m_strokes{{
    {9.0, 23.0, 9.0, 9.0},
    {9.0, 9.0, 16.0, 18.0},
    {16.0, 18.0, 23.0, 9.0},
    {23.0, 9.0, 23.0, 23.0},
}};
constexpr double stroke_half_width = 1.6;

// Projects the point onto the segment and clamps t to its ends, which gives strokes round caps.
// For (9, 5) and the first stroke, t = 252 / 196 is clamped to 1, the nearest point is (9, 9) and
// the result 16. A zero-length segment is measured from its start.
constexpr double squared_distance(double px, double py, const Segment& s) {
    double dx = s.x1 - s.x0;
    double dy = s.y1 - s.y0;
    double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / length2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double ex = px - (s.x0 + t * dx);
    double ey = py - (s.y0 + t * dy);
    return ex * ex + ey * ey;
}

constexpr bool on_glyph(double px, double py) {
    for (const auto& stroke : m_strokes) {
        if (squared_distance(px, py, stroke) <= stroke_half_width * stroke_half_width) {
            return true;
        }
    }
    return false;
}

constexpr std::uint8_t channel(int value) {
    return static_cast<std::uint8_t>(value);
}

// Dark vertical gradient with a one-pixel lighter frame, and the glyph
// anti-aliased by 4 x 4 supersampling. Every pixel is opaque.
constexpr std::array<std::uint8_t, icon_bytes> paint_icon() {
    std::array<std::uint8_t, icon_bytes> pixels{};
    constexpr int last = static_cast<int>(icon_size) - 1;
    for (int y = 0; y <= last; ++y) {
        for (int x = 0; x <= last; ++x) {
            // Multiplying before dividing keeps the integer gradient exact at both ends: red is 34
            // at y = 0, 34 - 180 / 31 = 29 at y = 15, and 22 at y = 31.
            Rgb base = {slate_top.r + (slate_bottom.r - slate_top.r) * y / last,
                        slate_top.g + (slate_bottom.g - slate_top.g) * y / last,
                        slate_top.b + (slate_bottom.b - slate_top.b) * y / last};
            if (x == 0 || y == 0 || x == last || y == last) base = frame;
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    if (on_glyph(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++covered;
                }
            }
            auto at = (static_cast<std::size_t>(y) * icon_size + static_cast<std::size_t>(x)) * 4;
            // Zero covered samples leave the base and 16 give the glyph colour exactly. Values
            // stay between the two, so the narrowing in channel() loses nothing.
            pixels[at + 0] = channel(base.r + (glyph.r - base.r) * covered / 16);
            pixels[at + 1] = channel(base.g + (glyph.g - base.g) * covered / 16);
            pixels[at + 2] = channel(base.b + (glyph.b - base.b) * covered / 16);
            pixels[at + 3] = 255;
        }
    }
    return pixels;
}

// Evaluated by the compiler, so the bytes sit in read-only data.
constexpr std::array<std::uint8_t, icon_bytes> default_icon_pixels = paint_icon();

constexpr Icon default_icon{default_icon_pixels, icon_size, icon_size};

}  // namespace

const Icon& default_window_icon() noexcept {
    return default_icon;
}

}  // namespace morvik::context
