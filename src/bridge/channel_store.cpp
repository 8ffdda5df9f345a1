#include "bridge/channel_store.hpp"

#include <utility>

namespace morvik::bridge {

std::uint32_t ChannelStore::put(Body body) {
    // Ids wrap at 2^32; by then the entry once under an id is long fetched.
    const std::uint32_t id = next_id_.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard guard(lock_);
    pending_.insert_or_assign(id, std::move(body));
    return id;
}

std::optional<ChannelStore::Body> ChannelStore::take(std::uint32_t id) {
    std::lock_guard guard(lock_);
    auto node = pending_.extract(id);
    if (node.empty()) return std::nullopt;
    return std::move(node.mapped());
}

ChannelStore& pending_channel_data() {
    static ChannelStore store;
    return store;
}

}  // namespace morvik::bridge
