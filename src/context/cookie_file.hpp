#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "context/cookie_text.hpp"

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
// file, one that is a symbolic link or an SQLite database, is left as it is;
// nothing is replaced when either file cannot be written. Nullopt when
// nothing was mended.
std::optional<CookieRepair> mend_cookie_file(const std::filesystem::path& file, std::time_t now);

// Whether `head`, the start of a file, is that of an SQLite database. An empty
// file is one too: SQLite makes a new database in it.
bool sqlite_database(std::string_view head);

// The cookie database and the journals SQLite keeps next to it.
inline constexpr const char* cookie_database_files[] = {"cookies", "cookies-journal", "cookies-wal",
                                                        "cookies-shm"};

// A symbolic link where the cookie database or a journal of it goes in
// `folder` would have WebKit read and write through it: each is renamed
// aside, "<name>.link-<UTC time>", so that WebKit makes a file of its own.
// The paths they were moved to.
std::vector<std::filesystem::path> move_cookie_links_aside(const std::filesystem::path& folder,
                                                           std::time_t now);

// A text cookie file that WebKit's SQLite storage is to take in.
struct TextCookieImport {
    std::filesystem::path pending;  // the text file, kept until every cookie is in
    std::vector<TextCookie> cookies;
};

// Where the text file waits while its cookies go into the database: a start
// that finds it there takes its cookies in again.
inline constexpr const char* pending_cookie_import = "cookies.text-import";

// Before WebKit opens `folder`/cookies as an SQLite database: when it is a
// text cookie file (of an earlier Morvik) or an import was left unfinished,
// the text file is moved out of the database's way to pending_cookie_import
// and its cookies returned, to be added to the database. Nullopt when there
// is nothing to take in.
std::optional<TextCookieImport> take_text_cookie_file(const std::filesystem::path& folder,
                                                      std::time_t now);

// Once every cookie is in the database: the text file is moved aside for
// good, as "cookies.text-<UTC time>" (mode 0600), where it is kept for the
// user. Its new path, or nullopt when it could not be moved.
std::optional<std::filesystem::path> finish_text_cookie_import(const TextCookieImport& import,
                                                               std::time_t now);

}  // namespace morvik::context
