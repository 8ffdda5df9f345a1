/*
 * Reads each four bytes as one big-endian number and writes it as five base-85 digits, so empty
 * input gives an empty string rather than nullopt.
 */
#include "common/z85.hpp"

#include <cstdint>
#include <string_view>

namespace morvik {
namespace {
constexpr std::string_view alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(alphabet.size() == 85);
}  // namespace

std::optional<std::string> z85_encode(std::span<const std::byte> bytes) {
    if (bytes.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t value = 0;
        for (std::size_t j = 0; j < 4; ++j)
            value = value << 8 | std::to_integer<std::uint32_t>(bytes[i + j]);
        char group[5];
        // Division yields the lowest digit first, so the group fills from the back: bytes 00 00 00
        // 01 become "00001".
        for (int k = 4; k >= 0; --k) {
            group[k] = alphabet[value % 85];
            value /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

}  // namespace morvik
