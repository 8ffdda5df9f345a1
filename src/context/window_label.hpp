#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik::context {

inline constexpr std::string_view invalid_label_message =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";

// Labels name windows in grants and events: ASCII letters and digits, '-',
// '/', ':' and '_' only.
bool is_valid_window_label(std::string_view label) noexcept;

std::string window_exists_message(
    std::string_view label);  // a window with label `L` already exists
std::string webview_exists_message(
    std::string_view label);  // a webview with label `L` already exists

}  // namespace morvik::context
