#include "context/memory_ceiling.hpp"

#include <algorithm>

namespace morvik::context {

MemoryCeiling memory_ceiling_at(std::uint32_t limit_mib) noexcept {
    // WebKit's own fractions (a third and a half) would trim caches from
    // 340 MiB and force a collection on every measurement from 512 MiB under
    // the smallest limit, where a busy dashboard may well sit for days. Half
    // and three quarters leave that room and still give WebKit the last
    // quarter to win memory back before the page is stopped.
    return MemoryCeiling{
        .limit_mib = limit_mib,
        .conservative_threshold = 0.5,
        .strict_threshold = 0.75,
        .kill_threshold = 1.0,
        // A page that runs away at 64 MiB a second gets about 320 MiB past
        // the limit at most. Each measurement reads the web process's whole
        // memory map, some 16 ms of its time on a small page: every 5 s that
        // is 0.3 % of one core, where WebKit's own 30 s would let a runaway
        // page take 2 GiB more.
        .poll_interval_seconds = 5.0,
    };
}

MemoryCeiling memory_ceiling_for(std::optional<std::uint64_t> physical_bytes) noexcept {
    constexpr std::uint64_t mib = 1024 * 1024;
    std::uint64_t limit = smallest_memory_limit_mib;
    if (physical_bytes)
        limit = std::clamp<std::uint64_t>(*physical_bytes / 4 / mib, smallest_memory_limit_mib,
                                          largest_memory_limit_mib);
    return memory_ceiling_at(static_cast<std::uint32_t>(limit));
}

}  // namespace morvik::context
