#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace morvik::context {

// A semantic version (semver 2.0.0): MAJOR.MINOR.PATCH[-PRE][+BUILD].
struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    // Dot-separated identifiers, without the leading '-' and '+'.
    std::vector<std::string> pre_release;
    std::vector<std::string> build;

    std::string to_string() const;

    // Structural equality, build part included.
    friend bool operator==(const SemVer&, const SemVer&) = default;
    // Precedence: numbers, then pre-release (a version with one ranks below the
    // same version without); the build part is ignored, hence weak ordering.
    friend std::weak_ordering operator<=>(const SemVer& a, const SemVer& b) noexcept;
};

// Strict parse: no leading 'v', no blanks, no leading zeros in numbers or in
// numeric pre-release identifiers, no empty identifiers, [0-9A-Za-z-] only.
Expected<SemVer> parse_semver(std::string_view text);

}  // namespace morvik::context
