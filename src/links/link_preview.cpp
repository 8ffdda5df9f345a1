#include "links/link_preview.hpp"

#include "links/handoff.hpp"

namespace morvik::links {
namespace {

// Cuts `text` to at most `length` bytes without splitting a UTF-8 sequence.
std::string cut(std::string_view text, std::size_t length) {
    if (text.size() <= length) return std::string(text);
    std::size_t end = length;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) --end;
    return std::string(text.substr(0, end)) + "\u2026";
}

}  // namespace

std::string link_preview(std::string_view uri) {
    const std::string scheme = scheme_of(uri);
    if (scheme.empty() || scheme == "javascript") return {};
    return cut(uri, preview_length);
}

}  // namespace morvik::links
