#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/call.hpp"
#include "bridge/intake.hpp"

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

// "window.__CORVA_INTERNALS__.runCallback(N, EXPR)"; fails when `json_value`
// is not valid JSON.
Expected<std::string> callback_script(std::uint32_t id, std::string_view json_value);

// Bodies waiting for the page's channel-fetch command: one per process.
class ChannelStore {
  public:
    using Body = std::variant<JsonSuccess, BytesSuccess>;
    std::uint32_t put(Body body);
    std::optional<Body> take(std::uint32_t id);

  private:
    std::mutex lock_;
    std::map<std::uint32_t, Body> pending_;
    std::atomic<std::uint32_t> next_id_{0};
};
ChannelStore& pending_channel_data();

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
