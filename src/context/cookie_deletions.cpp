/*
 * Finds the latest mark in one pass, then judges each marked row against it in a second, giving
 * one verdict per row.
 */
#include "context/cookie_deletions.hpp"

#include <algorithm>

namespace morvik::context {

std::vector<Settlement> settle_pending_deletions(std::span<const PendingDeletion> pending,
                                                 std::int64_t now) {
    auto live = [now](const PendingDeletion& p) {
        return !p.gone && !p.superseded && p.expiry > now;
    };
    // The newest deletion: whatever was marked before it was followed by a
    // write.
    const PendingDeletion* newest = nullptr;
    // On equal times the first row wins; null remains only for an empty list, when the loop below
    // never dereferences it.
    for (const auto& p : pending)
        if (!newest || p.marked_at > newest->marked_at) newest = &p;

    std::vector<Settlement> settled;
    settled.reserve(pending.size());
    for (const auto& p : pending) {
        // Path is not compared, since one DELETE marks a name and host's rows on every path.
        const bool last_change = !newest->gone && p.name == newest->name && p.host == newest->host;
        settled.push_back(live(p) && last_change ? Settlement::keep : Settlement::apply);
    }
    return settled;
}

}  // namespace morvik::context
