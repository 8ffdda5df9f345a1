#include "context/data_folder.hpp"

namespace morvik::context {

std::optional<std::filesystem::path> choose_data_folder(
    const std::optional<std::filesystem::path>& configured, std::string_view identifier,
    const char* xdg_data_home, const char* home) {
    if (configured) return configured;
    // Relative values are ignored, as the XDG base directory rules ask.
    if (xdg_data_home && *xdg_data_home == '/')
        return std::filesystem::path(xdg_data_home) / identifier;
    if (home && *home == '/') return std::filesystem::path(home) / ".local" / "share" / identifier;
    return std::nullopt;
}

}  // namespace morvik::context
