#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace morvik {

// Z85 (ZeroMQ RFC 32): 4 bytes become 5 printable characters. The input length
// must be a multiple of 4; otherwise there is no encoding.
std::optional<std::string> z85_encode(std::span<const std::byte> bytes);

}  // namespace morvik
