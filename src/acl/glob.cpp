#include "acl/glob.hpp"

#include <fnmatch.h>

#include <string>

namespace morvik::acl {

bool glob_match(std::string_view pattern, std::string_view text) {
    // fnmatch reads C strings: an embedded NUL would cut either side short and
    // silently change what is compared.
    if (pattern.find('\0') != std::string_view::npos || text.find('\0') != std::string_view::npos)
        return false;
    const std::string p(pattern), t(text);
    return fnmatch(p.c_str(), t.c_str(), 0) == 0;
}

}  // namespace morvik::acl
