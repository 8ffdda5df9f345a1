#pragma once

#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/expected.hpp"
#include "context/config.hpp"

namespace morvik::context {

// Every accepted field name of a window entry: each configuration name
// followed by its aliases, in entry order.
std::span<const std::string_view> window_option_names() noexcept;

// A window entry from window-options JSON: the configuration names or their
// kebab-case aliases, every field optional (its default applies). Any bad
// input, malformed JSON included, gives an error text and never throws.
Expected<WindowConfig> parse_window_options(std::string_view json_text);
Expected<WindowConfig> window_config_from_json(const nlohmann::json& options);

}  // namespace morvik::context
