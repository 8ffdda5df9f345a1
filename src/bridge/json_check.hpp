#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik::bridge {

// Why `text` is not one JSON value, or nullopt when it is. The message is the
// JSON reader's own, with its position.
std::optional<std::string> json_problem(std::string_view text);

}  // namespace morvik::bridge
