#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::context {

// The longest line kept: far above any real cookie (browsers keep a name and
// value of 4 KiB at most), far below a block of junk.
inline constexpr std::size_t longest_cookie_line = 16 * 1024;

// The text cookie file (Mozilla's cookies.txt format, as libsoup writes and
// reads it), with everything taken out that would make libsoup lose cookies.
struct CookieText {
    // Every well-formed line, in order, each ending with a newline.
    std::string clean;
    // Whether the file needs mending: a line was left out, or the last line
    // had no newline. An intact file is left as it is.
    bool damaged = false;
    std::size_t cookies = 0;  // cookie lines kept
    std::size_t dropped = 0;  // lines left out
};

// Reads the file's text line by line as libsoup does (a line ends at CR or
// LF) and keeps each cookie line libsoup reads into the cookie it wrote:
// an optional "#HttpOnly_" mark, then seven or eight tab-separated fields
// (domain, TRUE or FALSE, a path from "/", TRUE or FALSE, the expiry in
// decimal seconds, name, value, and Lax, Strict or None), in UTF-8 without
// control characters, at most `longest_cookie_line` long. Comment lines are
// kept, blank lines are not damage. Everything else is damage: a NUL (libsoup
// stops reading at the first one, so a block of them after a crash hides
// every cookie behind it; here it ends a line, cut short), junk, a line cut
// short, and a last line without its newline (the next cookie libsoup appends
// would be glued to it). A line cut short by a NUL is kept only when it is
// whole all the same: eight fields, the last one valid; a last line that
// lacks its newline is kept when it is a cookie line (libsoup reads it).
CookieText clean_cookie_text(std::string_view contents);

enum class SameSite { none, lax, strict };

// One cookie of the text file, as libsoup reads it back.
struct TextCookie {
    std::string domain;  // without the "#HttpOnly_" mark
    bool http_only = false;
    std::string path;
    bool secure = false;
    std::uint64_t expires = 0;  // seconds since 1970
    std::string name;
    std::string value;
    std::optional<SameSite> same_site;  // none written by an older libsoup

    bool operator==(const TextCookie&) const = default;
};

// Every cookie of the file that clean_cookie_text keeps and that has not
// expired by `now`, in the file's order.
std::vector<TextCookie> text_cookies(std::string_view contents, std::time_t now);

}  // namespace morvik::context
