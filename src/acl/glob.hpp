#pragma once

#include <string_view>

namespace morvik::acl {

// Shell-style glob over the whole of `text`, letter case significant: `*` any
// run of characters, `?` one character, `[...]` a character class, `\` quotes
// the next character. A pattern or text holding a NUL byte never matches.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace morvik::acl
