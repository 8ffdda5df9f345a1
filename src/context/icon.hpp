#pragma once

#include <cstdint>
#include <span>

namespace morvik::context {

// An image as 8-bit RGBA rows, top to bottom, width * 4 bytes per row.
struct Icon {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The window icon used when a window names none: 32 x 32, fully opaque. The
// bytes are a constant of the program and are never copied or freed.
const Icon& default_window_icon() noexcept;

}  // namespace morvik::context
