#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvik::bridge {

// A MIME type as the WHATWG MIME Sniffing standard parses it: type and subtype
// lower-cased, parameter names lower-cased, parameter values kept.
struct MimeType {
    std::string type;
    std::string subtype;
    std::vector<std::pair<std::string, std::string>> parameters;

    // "type/subtype"
    std::string essence() const;
    // "type/subtype;name=value", values quoted where the standard quotes them.
    std::string serialize() const;
};

// "Parse a MIME type"; nullopt where the standard returns failure.
std::optional<MimeType> parse_mime_type(std::string_view text);

// The type named by the file signature at the start of `bytes`; "text/plain"
// for content with no binary bytes; nullopt when nothing is recognised.
std::optional<std::string> sniff_mime_type(std::span<const std::uint8_t> bytes);

// The type of a path by its file extension ("application/octet-stream" when
// the extension is unknown).
std::string mime_type_for_extension(std::string_view path);

// The type an asset is served with: sniffed from its bytes, except for .svg
// paths; the extension decides when sniffing finds nothing or plain text.
std::string asset_mime_type(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace morvik::bridge
