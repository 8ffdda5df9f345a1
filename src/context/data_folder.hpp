#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace morvik::context {

// The web view's data folder: the entry's own folder when it names one, else
// <user data folder>/<identifier>, where the user data folder is
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. Nullopt
// when there is no home folder to work it out from.
std::optional<std::filesystem::path> choose_data_folder(
    const std::optional<std::filesystem::path>& configured, std::string_view identifier,
    const char* xdg_data_home, const char* home);

}  // namespace morvik::context
