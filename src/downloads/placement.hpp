#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace morvik::downloads {

// Where one download goes: the name it will have once complete, and the
// temporary file beside it that receives the data until then.
struct Reservation {
    std::filesystem::path final;
    std::filesystem::path temporary;
};

// Creates `folder` when it is missing, picks the first free name for `name`
// there (one that is neither on disk nor in `reserved`, the names other
// downloads are about to take) and creates an empty temporary file for it.
// Nothing existing is ever opened for writing. The error is in words.
Expected<Reservation> reserve(const std::filesystem::path& folder, std::string_view name,
                              const std::set<std::string>& reserved);

// Gives the complete temporary file its final name without replacing any
// file: when that name was taken meanwhile, the next free one. Returns the
// path the file now has.
Expected<std::filesystem::path> place(const std::filesystem::path& temporary,
                                      const std::filesystem::path& final,
                                      const std::set<std::string>& reserved);

// The file WebKit writes a download to before giving it the destination's
// name: the destination with ".wkdownload" added.
std::filesystem::path webkit_intermediate(const std::filesystem::path& destination);

// Removes a temporary file that will not be completed; a missing one is fine.
void discard(const std::filesystem::path& temporary) noexcept;

}  // namespace morvik::downloads
