#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/call.hpp"
#include "bridge/channel_store.hpp"
#include "bridge/intake.hpp"

namespace morvik::bridge {

// Evaluates a script in the calling web view, from any thread.
using Evaluate = std::function<void(std::string script)>;

// The reply route of the message carrier for one call.
ReplyRoute message_reply_route(std::string key, std::uint32_t callback, std::uint32_t error,
                               bool custom_protocol_ipc_blocked, Evaluate evaluate,
                               ChannelStore& channels);

// Full handling of one posted message. `page_url` is the web view's current
// address (nullopt when it is not a valid absolute URL).
void handle_message(Intake& intake, std::string_view text, std::optional<Url> page_url,
                    Caller caller, Evaluate evaluate, ChannelStore& channels);

}  // namespace morvik::bridge
