#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvik::links {

// The longest address the link preview shows; a longer one is cut, with an
// ellipsis, since the page chooses its links.
inline constexpr std::size_t preview_length = 2048;

// What the window shows at the foot of the page while the pointer is over a
// link to `uri`: the address itself, cut to preview_length. Nothing for a
// link that only runs a script of the page (javascript:), for one with no
// address, and for one that does not parse.
std::string link_preview(std::string_view uri);

}  // namespace morvik::links
