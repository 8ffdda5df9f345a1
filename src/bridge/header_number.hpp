#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvik::bridge {

// A number carried in a header value (a callback, error or channel id).
// Digits only with one optional leading '+', at most 4294967295.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) noexcept;

}  // namespace morvik::bridge
