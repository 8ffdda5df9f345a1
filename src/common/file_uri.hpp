#pragma once

#include <string_view>

namespace morvik {

// Whether a URI of a dropped URI list names a local file: its scheme is "file",
// in any letter case, as GLib and WebKit read it. Leading blanks are skipped.
bool is_file_uri(std::string_view uri) noexcept;

}  // namespace morvik
