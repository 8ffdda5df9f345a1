#pragma once

#include <optional>
#include <string_view>

namespace morvik::context {

// The environment variable that lets WebDriver drive the first web context.
inline constexpr const char* automation_variable = "CORVA_WEBVIEW_AUTOMATION";

// Automation is asked for only by the exact value "true": "1", "TRUE" or an
// empty value ask for nothing.
bool automation_requested(std::optional<std::string_view> value);

}  // namespace morvik::context
