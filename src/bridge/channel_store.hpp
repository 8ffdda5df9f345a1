#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "bridge/call.hpp"

namespace morvik::bridge {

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

}  // namespace morvik::bridge
