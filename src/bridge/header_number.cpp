/*
 * Reads a decimal number from header text digit by digit, and gives up at the first character that
 * is not a digit.
 */
#include "bridge/header_number.hpp"

namespace morvik::bridge {

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) noexcept {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after each digit keeps the 64-bit value from overflowing, however long the text:
        // 4294967295 passes and 4294967296 is refused.
        if (value > 0xFFFF'FFFFULL) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace morvik::bridge
