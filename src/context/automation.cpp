#include "context/automation.hpp"

namespace morvik::context {

bool automation_requested(std::optional<std::string_view> value) {
    return value && *value == "true";
}

}  // namespace morvik::context
