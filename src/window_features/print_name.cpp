/*
 * Builds the file name in one pass over the title's bytes, then a cut to length and an extension
 * step, and separately picks the folder. The functions share no state, and paths are compared as
 * text, so symbolic links are not followed.
 */
#include "window_features/print_name.hpp"

#include <string_view>

#include "downloads/download_folder.hpp"

namespace morvik::window_features {

std::string print_file_name(std::string_view title) {
    std::string name;
    bool space = false;
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/' || c == ' ') {
            space = true;
            continue;
        }
        // Nothing before it yet: a leading dot goes with the spaces.
        if (name.empty() && c == '.') {
            space = false;
            continue;
        }
        // A space is written only once a kept byte follows, so "a / b " gives "a b" with nothing
        // trailing.
        if (space && !name.empty()) name += ' ';
        space = false;
        name += c;
        if (name.size() >= max_print_name_bytes + 4) break;
    }
    if (name.size() > max_print_name_bytes) {
        // If a three-byte character fills bytes 199 to 201, byte 200 is a continuation byte and
        // the cut moves back to 199.
        std::size_t end = max_print_name_bytes;
        // Back to the start of the character the cut falls in.
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xc0) == 0x80) --end;
        name.resize(end);
        while (!name.empty() && name.back() == ' ') name.pop_back();
    }
    if (name.empty()) return {};
    // A page already titled as its file keeps the one extension.
    constexpr std::string_view pdf = ".pdf";
    // Only the copied tail is lower-cased: "Report.PDF" becomes "Report", then "Report.pdf".
    if (name.size() > pdf.size()) {
        std::string tail = name.substr(name.size() - pdf.size());
        for (char& c : tail)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (tail == pdf) name.resize(name.size() - pdf.size());
    }
    return name + ".pdf";
}

std::filesystem::path print_folder(const std::optional<std::filesystem::path>& documents,
                                   const std::optional<std::filesystem::path>& downloads,
                                   const std::filesystem::path& home) {
    // Appending "" adds a trailing slash, so both "/home/u" and "/home/u/" count as home.
    if (documents && documents->is_absolute() &&
        documents->lexically_normal() != home.lexically_normal() &&
        documents->lexically_normal() != (home / "").lexically_normal())
        return *documents;
    return downloads::download_folder(downloads, home);
}

}  // namespace morvik::window_features
