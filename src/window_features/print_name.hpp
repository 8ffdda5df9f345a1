#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvik::window_features {

// The longest name, in bytes, Print to File offers before its ".pdf": well
// inside the 255 bytes a Linux file system allows.
inline constexpr std::size_t max_print_name_bytes = 200;

// The file name Print to File offers for a page of that title, as GNOME Web
// does: "Q3 report.pdf". The page sets its title, so it is bounded and made
// harmless: a slash (which would name a folder) and control characters
// become spaces, runs of spaces one, leading dots (a hidden file, "..") and
// the spaces around go, and it is cut at a UTF-8 boundary. "" when nothing
// is left: GTK's own name stands then.
std::string print_file_name(std::string_view title);

// The folder Print to File offers: the desktop's documents folder when one
// is configured (an absolute path that is not the home folder itself, which
// is what the desktop reports when none is set up), else the folder
// downloads go to.
std::filesystem::path print_folder(const std::optional<std::filesystem::path>& documents,
                                   const std::optional<std::filesystem::path>& downloads,
                                   const std::filesystem::path& home);

}  // namespace morvik::window_features
