#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/call.hpp"

namespace morvik::bridge {

// One posted call, as read from the page's JSON text.
struct CallMessage {
    std::string cmd;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    nlohmann::json payload;
    HeaderMap headers;
    bool custom_protocol_ipc_blocked = false;
    std::string invoke_key;
};

// Errors name the missing or repeated field and the line and column.
Expected<CallMessage> parse_call_message(std::string_view text);

}  // namespace morvik::bridge
