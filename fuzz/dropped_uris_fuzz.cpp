// The file URIs of drag data from arbitrary bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_uri.hpp"

namespace {

void check(const std::vector<std::string>& uris) {
    for (auto it = uris.begin(); it != uris.end(); ++it) {
        if (!morvik::is_file_uri(*it)) __builtin_trap();
        if (std::find(it + 1, uris.end(), *it) != uris.end()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto list = morvik::file_uris_in_list(bytes);
    check(list);
    const auto moz = morvik::file_uris_in_moz_url(bytes);
    check(moz);
    // The bytes are one of the readings of Firefox's target too.
    for (const auto& uri : list)
        if (std::find(moz.begin(), moz.end(), uri) == moz.end()) __builtin_trap();
    // A list with a file in it holds a file whatever follows it.
    if (!list.empty() && morvik::file_uris_in_list(std::string(bytes) + "\nhttp://x/").empty())
        __builtin_trap();
    return 0;
}
