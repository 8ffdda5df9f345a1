#include "context/cookie_file.hpp"

#include <array>
#include <string_view>

#include "common/private_file.hpp"
#include "context/cookie_text.hpp"

namespace morvik::context {
namespace {

// A new file at the first free name of `base`, "base-2", "base-3"...
std::optional<std::filesystem::path> keep_copy(const std::filesystem::path& base,
                                               std::string_view contents) {
    for (int n = 1; n < 100; ++n) {
        auto path = base;
// GCC 12 at -O3 reports an overlapping memcpy inside std::string's operator+
// here (-Wrestrict in char_traits.h), a known false positive of that compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        if (n > 1) path += "-" + std::to_string(n);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        const auto error = create_file(path, contents);
        if (!error) return path;
        if (error != std::errc::file_exists) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string damaged_copy_name(const std::string& name, std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    std::array<char, 32> stamp{};
    const auto length = std::strftime(stamp.data(), stamp.size(), "%Y%m%dT%H%M%SZ", &utc);
    return name + ".damaged-" + std::string(stamp.data(), length);
}

std::optional<CookieRepair> mend_cookie_file(const std::filesystem::path& file, std::time_t now) {
    const auto contents = read_regular_file(file);
    if (!contents) return std::nullopt;
    const CookieText text = clean_cookie_text(*contents);
    if (!text.damaged) return std::nullopt;
    auto copy =
        keep_copy(file.parent_path() / damaged_copy_name(file.filename().string(), now), *contents);
    if (!copy) return std::nullopt;
    if (replace_file(file, text.clean)) return std::nullopt;
    return CookieRepair{std::move(*copy), text.cookies, text.dropped};
}

}  // namespace morvik::context
