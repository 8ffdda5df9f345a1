#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace morvik::context {

// The name a damaged cookie file is kept under, next to it:
// "<name>.damaged-<UTC time as YYYYMMDDTHHMMSSZ>".
std::string damaged_copy_name(const std::string& name, std::time_t when);

// What mending a cookie file did.
struct CookieRepair {
    std::filesystem::path damaged_copy;  // where the original was kept
    std::size_t cookies = 0;             // cookies in the mended file
    std::size_t dropped = 0;             // lines left out
};

// Mends the text cookie file at `file` before WebKit opens it, so that damage
// in it (see clean_cookie_text) loses no valid cookie: when it is damaged, the
// original is kept next to it under damaged_copy_name() (a "-2", "-3"... is
// added when that is taken), and the file is replaced, atomically, by its
// well-formed lines. Both are written 0600. A missing, intact or unreadable
// file, or one that is a symbolic link, is left as it is; nothing is replaced
// when either file cannot be written. Nullopt when nothing was mended.
std::optional<CookieRepair> mend_cookie_file(const std::filesystem::path& file, std::time_t now);

}  // namespace morvik::context
