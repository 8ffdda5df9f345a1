#include "common/file_uri.hpp"

namespace morvik {

bool is_file_uri(std::string_view uri) noexcept {
    const auto start = uri.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos) return false;
    uri.remove_prefix(start);
    constexpr std::string_view scheme = "file:";
    if (uri.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = uri[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    return true;
}

}  // namespace morvik
