// The cookie file cleaning from arbitrary bytes: what it keeps is clean.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context/cookie_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    const auto text = morvik::context::clean_cookie_text(contents);
    // Every kept line ends with a newline, and nothing of NUL is left.
    if (!text.clean.empty() && text.clean.back() != '\n') __builtin_trap();
    if (text.clean.find('\0') != std::string_view::npos) __builtin_trap();
    if (text.clean.size() > contents.size() + text.cookies + 1) __builtin_trap();
    // Cleaning what was kept keeps it all and finds no damage.
    const auto again = morvik::context::clean_cookie_text(text.clean);
    if (again.damaged || again.clean != text.clean || again.cookies != text.cookies ||
        again.dropped != 0)
        __builtin_trap();
    return 0;
}
