#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvik {

// Whether a URI of a dropped URI list names a local file: its scheme is "file",
// in any letter case, as WebKit's URL parser reads it. Blanks, control
// characters (NUL included) and Unicode spaces before it do not count, and a
// tab, CR or LF inside the scheme is dropped, so "fi\tle:" is "file:".
bool is_file_uri(std::string_view uri) noexcept;

// The file URIs in the raw bytes of a drag target that carries a list of
// URIs (text/uri-list, whatever type the source gave its data) or a URI and
// its title (_NETSCAPE_URL). WebKit ends a line at LF only and hands each
// trimmed line to its URL parser, so a CR or a NUL inside a line is part of
// it; other readers end a line there. Every one of these readings counts:
// each line, and each piece of it between CRs and NULs, that is_file_uri()
// takes is returned, trimmed of blanks and control characters, once.
std::vector<std::string> file_uris_in_list(std::string_view bytes);

// The same for Firefox's text/x-moz-url target: a URI and its title in
// UTF-16, in either byte order, with or without a byte-order mark. The bytes
// are read as UTF-16 of both orders and as UTF-8 (which some programs put
// there), and every reading counts.
std::vector<std::string> file_uris_in_moz_url(std::string_view bytes);

}  // namespace morvik
