/*
 * Turns a suggested name into a single path component of limited length, and builds the numbered
 * and temporary names from a given one. Everything here works on strings in memory; whether a name
 * is free is asked through the caller's predicate. Shortening and numbering both split the name
 * with extension_start, so a change there affects both.
 */
#include "downloads/file_name.hpp"

#include <array>

namespace morvik::downloads {
namespace {

constexpr std::string_view fallback_name = "download";

bool is_blank(char c) noexcept {
    return c == ' ' || c == '\t';
}

// The bytes a user cannot see or a path cannot hold in one component.
bool unusable(unsigned char c) noexcept {
    return c < 0x20 || c == 0x7f || c == '/';
}

// `text` cut to at most `bytes`, never inside a UTF-8 sequence.
std::string_view cut_at_boundary(std::string_view text, std::size_t bytes) noexcept {
    // After this return text[bytes] is a valid index: the first byte to be cut off. While that is
    // a continuation byte (10xxxxxx) the cut would split a character, so it moves left.
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

}  // namespace

std::size_t extension_start(std::string_view name) noexcept {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name.size();
    static constexpr std::array<std::string_view, 7> compressions{".gz", ".bz2",  ".xz", ".zst",
                                                                  ".lz", ".lzma", ".Z"};
    const auto extension = name.substr(dot);
    for (auto compression : compressions) {
        if (extension != compression) continue;
        const auto stem = name.substr(0, dot);
        // In "a.tar.gz" the last dot is at 5 and the result is 1. The size check keeps ".tar.gz"
        // from ending up with an empty stem; its result is 4.
        if (stem.size() > 4 && stem.ends_with(".tar")) return dot - 4;
    }
    return dot;
}

std::string sanitized_file_name(std::string_view suggested) {
    const auto first = suggested.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string(fallback_name);
    auto last = suggested.size();
    while (last > first && is_blank(suggested[last - 1])) --last;
    std::string name(suggested.substr(first, last - first));
    for (char& c : name)
        if (unusable(static_cast<unsigned char>(c))) c = '_';
    if (name == "." || name == "..") return std::string(fallback_name);
    if (name.size() <= max_name_bytes) return name;

    // Too long: keep the extension when it is short enough to leave a stem.
    const std::string_view view(name);
    auto start = extension_start(view);
    // An extension longer than 118 bytes is treated as part of the stem. The subtraction below
    // therefore cannot wrap around: a 300-byte name ending in ".pdf" keeps 232 bytes of stem.
    if (view.size() - start > max_name_bytes / 2) start = view.size();
    const auto extension = view.substr(start);
    const auto stem = cut_at_boundary(view.substr(0, start), max_name_bytes - extension.size());
    return std::string(stem) + std::string(extension);
}

std::string numbered_file_name(std::string_view name, unsigned number) {
    if (number == 0) return std::string(name);
    const auto start = extension_start(name);
    return std::string(name.substr(0, start)) + " (" + std::to_string(number) + ")" +
           std::string(name.substr(start));
}

std::optional<std::string> first_free_name(std::string_view name,
                                           const std::function<bool(const std::string&)>& taken,
                                           unsigned limit) {
    // Number 0 is the plain name, so up to limit + 1 candidates are tried.
    for (unsigned number = 0; number <= limit; ++number) {
        auto candidate = numbered_file_name(name, number);
        if (!taken(candidate)) return candidate;
    }
    return std::nullopt;
}

std::string temporary_name_template(std::string_view final_name) {
    // mkstemps needs the six X directly before the suffix, and reserve passes it the length of
    // ".part"; the two must change together.
    return std::string(final_name) + ".XXXXXX.part";
}

}  // namespace morvik::downloads
