/*
 * Works in two passes: the first keeps distinct plain tags in order of preference, the second
 * drops the bare languages that a longer tag covers. The second needs the full list, since the
 * covering tag may come later.
 */
#include "window_features/spelling.hpp"

#include <algorithm>

namespace morvik::window_features {
namespace {

bool plain_language_tag(std::string_view name) {
    if (name.empty() || name == "C" || name == "POSIX") return false;
    // "en_US.UTF-8" is dropped whole at its dot, not shortened; "en_US" must be listed itself.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

std::string_view language_of(std::string_view tag) {
    return tag.substr(0, tag.find('_'));
}

}  // namespace

std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names) {
    std::vector<std::string> tags;
    for (const auto name : locale_names)
        if (plain_language_tag(name) && std::find(tags.begin(), tags.end(), name) == tags.end())
            tags.emplace_back(name);
    std::vector<std::string> kept;
    for (const auto& tag : tags) {
        const bool bare = tag.find('_') == std::string::npos;
        const bool covered = std::any_of(tags.begin(), tags.end(), [&](const std::string& other) {
            // Without the first test "en" would cover itself.
            return other != tag && language_of(other) == tag;
        });
        if (!bare || !covered) kept.push_back(tag);
    }
    return kept;
}

}  // namespace morvik::window_features
