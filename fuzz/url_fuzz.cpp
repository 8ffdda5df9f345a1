// URLs, lossy decoding and URL patterns from arbitrary bytes. The input is
// read whole, and also as two lines: a base and a reference, or a pattern and
// a URL to match against it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "acl/url_pattern.hpp"
#include "common/url.hpp"

namespace {

using morvik::Url;

// A serialisation is ASCII and reads back as itself.
void check_fixed_point(const Url& url) {
    for (char c : url.href())
        if (static_cast<unsigned char>(c) >= 0x80) __builtin_trap();
    auto again = Url::parse(url.href());
    if (!again || again->href() != url.href()) __builtin_trap();
    if (!url.href().starts_with(std::string(url.scheme()) + ":")) __builtin_trap();
    (void)url.origin();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto whole = Url::parse(text);
    if (whole) check_fixed_point(*whole);

    const std::string decoded = morvik::percent_decode_lossy(text);
    if (morvik::utf8_lossy(decoded) != decoded) __builtin_trap();

    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
        if (auto pattern = morvik::acl::UrlPattern::parse(text); pattern && whole)
            (void)pattern->matches(*whole);
        return 0;
    }
    const std::string_view first = text.substr(0, newline);
    const std::string_view second = text.substr(newline + 1);
    auto target = Url::parse(second);
    if (auto base = Url::parse(first)) {
        if (auto resolved = Url::parse(second, *base)) check_fixed_point(*resolved);
    }
    if (auto pattern = morvik::acl::UrlPattern::parse(first); pattern && target) {
        // Matching is a function of the pattern and the URL alone.
        if (pattern->matches(*target) != pattern->matches(*target)) __builtin_trap();
    }
    return 0;
}
