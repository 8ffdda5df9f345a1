/*
 * Judges whether a download is finished, comparing lengths only when one was announced and the
 * content is unencoded.
 */
#include "downloads/completion.hpp"

namespace morvik::downloads {

bool transfer_complete(std::uint64_t received, std::optional<std::uint64_t> announced,
                       bool content_encoded) noexcept {
    if (!announced || content_encoded) return true;
    return received >= *announced;
}

}  // namespace morvik::downloads
