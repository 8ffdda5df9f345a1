#include "common/file_uri.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace morvik {
namespace {

// The length of the blank at the start of `text`, 0 when there is none: an
// ASCII control character or space, or one of the Unicode spaces in UTF-8
// that WebKit trims from a line (and a few more: reading more of them as
// blanks can only find more files).
std::size_t blank_at(std::string_view text) noexcept {
    if (text.empty()) return 0;
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte <= 0x20 || byte == 0x7f) return 1;
    static constexpr std::array<std::string_view, 10> spaces = {
        "\xc2\x85",      // next line
        "\xc2\xa0",      // no-break space
        "\xe1\x9a\x80",  // ogham space mark
        "\xe2\x80\xa8",  // line separator
        "\xe2\x80\xa9",  // paragraph separator
        "\xe2\x80\xaf",  // narrow no-break space
        "\xe2\x81\x9f",  // medium mathematical space
        "\xe3\x80\x80",  // ideographic space
        "\xef\xbb\xbf",  // byte-order mark
        "\xe2\x80",      // U+2000 to U+200A, checked below
    };
    for (std::size_t i = 0; i + 1 < spaces.size(); ++i)
        if (text.starts_with(spaces[i])) return spaces[i].size();
    if (text.size() >= 3 && text.starts_with(spaces.back())) {
        const auto last = static_cast<unsigned char>(text[2]);
        if (last >= 0x80 && last <= 0x8a) return 3;
    }
    return 0;
}

std::string_view without_blanks(std::string_view text) noexcept {
    while (const auto blank = blank_at(text)) text.remove_prefix(blank);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    return text;
}

bool ascii_alpha(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// UTF-16 of one byte order as UTF-8; a lone surrogate becomes U+FFFD and an
// odd last byte is dropped.
std::string utf16_as_utf8(std::string_view bytes, bool big_endian) {
    std::string out;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const std::uint32_t first = static_cast<unsigned char>(bytes[i]);
        const std::uint32_t second = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (first << 8u) | second : (second << 8u) | first;
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t code = unit(i);
        if (code >= 0xd800 && code <= 0xdbff && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xdc00 && low <= 0xdfff) {
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        if (code >= 0xd800 && code <= 0xdfff) code = 0xfffd;
        append_utf8(out, code);
    }
    return out;
}

void add_once(std::vector<std::string>& found, std::string_view uri) {
    if (std::find(found.begin(), found.end(), uri) == found.end()) found.emplace_back(uri);
}

void add_file_uris(std::vector<std::string>& found, std::string_view bytes) {
    auto consider = [&](std::string_view piece) {
        if (is_file_uri(piece)) add_once(found, without_blanks(piece));
    };
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        const auto line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        consider(line);
        if (line.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos) continue;
        for (auto rest = line;;) {
            const auto cut = rest.find_first_of(std::string_view("\r\0", 2));
            consider(rest.substr(0, cut));
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
    }
}

}  // namespace

bool is_file_uri(std::string_view uri) noexcept {
    uri = without_blanks(uri);
    constexpr std::string_view file = "file";
    std::size_t matched = 0;
    for (const char c : uri) {
        // The URL parser drops these wherever they are.
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (c == ':') return matched == file.size();
        if (matched == file.size() || !ascii_alpha(c)) return false;
        if (static_cast<char>(c | 0x20) != file[matched]) return false;
        ++matched;
    }
    return false;
}

std::vector<std::string> file_uris_in_list(std::string_view bytes) {
    std::vector<std::string> found;
    add_file_uris(found, bytes);
    return found;
}

std::vector<std::string> file_uris_in_moz_url(std::string_view bytes) {
    std::vector<std::string> found;
    for (const bool big_endian : {false, true}) {
        auto units = bytes;
        const std::string_view mark = big_endian ? "\xfe\xff" : "\xff\xfe";
        if (units.starts_with(mark)) units.remove_prefix(2);
        add_file_uris(found, utf16_as_utf8(units, big_endian));
    }
    add_file_uris(found, bytes);
    return found;
}

}  // namespace morvik
