/*
 * Gives the product's names, version and descriptive texts as compile-time constants, and a struct
 * that carries such values together.
 */
#pragma once

#include <string>
#include <string_view>

#include "context/build_identity.hpp"
#include "context/semver.hpp"

namespace morvik::context {

// What the program says about itself: the product and its version.
struct PackageIdentity {
    std::string name;
    SemVer version;
    // The views own no text, unlike the name, so what they point to must outlive the struct.
    std::string_view authors;
    std::string_view description;
    std::string_view short_name;
};

inline constexpr std::string_view product_name = "Morvik";
// Plain text; a SemVer has to be parsed from it.
inline constexpr std::string_view product_version = build::version;
inline constexpr std::string_view product_identifier = build::identifier;
inline constexpr std::string_view package_authors = "you";
inline constexpr std::string_view package_description = "Morvik";
inline constexpr std::string_view package_short_name = "morvik";

}  // namespace morvik::context
