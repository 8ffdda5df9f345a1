#pragma once

#include <filesystem>
#include <optional>

namespace morvik::downloads {

// The folder downloads are saved in: the desktop's download folder when one
// is configured (an absolute path that is not the home folder itself, which
// is what the desktop reports when none is set up), else "Downloads" in the
// home folder.
std::filesystem::path download_folder(const std::optional<std::filesystem::path>& configured,
                                      const std::filesystem::path& home);

}  // namespace morvik::downloads
