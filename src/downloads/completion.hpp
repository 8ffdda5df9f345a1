#pragma once

#include <cstdint>
#include <optional>

namespace morvik::downloads {

// Whether a download WebKit calls finished has all of its data. WebKit also
// finishes one whose server closed the connection before sending the size it
// announced; that one broke off. A body the server sent encoded (gzip) has no
// size to compare: its announced length is of the encoded bytes.
bool transfer_complete(std::uint64_t received, std::optional<std::uint64_t> announced,
                       bool content_encoded) noexcept;

}  // namespace morvik::downloads
