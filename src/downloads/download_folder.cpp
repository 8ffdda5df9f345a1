/*
 * Works on the two paths as text without touching the disk, so the folder returned may not exist
 * yet.
 */
#include "downloads/download_folder.hpp"

namespace morvik::downloads {
namespace {

// "/home/u/" and "/home/u/./" name the same folder as "/home/u".
std::filesystem::path normal(const std::filesystem::path& path) {
    auto result = path.lexically_normal();
    // Normalizing "/home/u/./" leaves "/home/u/", whose last component is empty; its parent path
    // is "/home/u". The root "/" stays as it is.
    if (!result.has_filename() && result.has_parent_path() && result != result.root_path())
        result = result.parent_path();
    return result;
}

}  // namespace

std::filesystem::path download_folder(const std::optional<std::filesystem::path>& configured,
                                      const std::filesystem::path& home) {
    if (configured && configured->is_absolute() && normal(*configured) != normal(home))
        return normal(*configured);
    return normal(home) / "Downloads";
}

}  // namespace morvik::downloads
