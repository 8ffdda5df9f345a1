#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvik::window_features {

// The languages to check spelling in, from the user's locale names in order
// of preference (as GLib lists them: "en_US.UTF-8", "en_US", "en.UTF-8",
// "en", "C"). Codesets and modifiers go, "C" and "POSIX" go, and a bare
// language goes when a country's form of it is already listed: the
// dictionaries for "en" and "en_US" would both be loaded, and two
// dictionaries of one language only double the memory and the suggestions.
std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names);

}  // namespace morvik::window_features
