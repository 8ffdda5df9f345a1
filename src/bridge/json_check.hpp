#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace morvik::bridge {

// Whether `text` is one JSON value, with the reason when it is not: the JSON
// reader's own message, with its position.
Expected<void> check_json(std::string_view text);

}  // namespace morvik::bridge
