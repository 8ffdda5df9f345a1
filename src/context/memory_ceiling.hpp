#pragma once

#include <cstdint>
#include <optional>

namespace morvik::context {

// How far a web process may grow before WebKit stops it, and where on the
// way it starts giving memory back. The thresholds are fractions of the
// limit, as WebKit's memory-pressure settings take them.
struct MemoryCeiling {
    // The web process is stopped when its own memory reaches this.
    std::uint32_t limit_mib = 0;
    // From here WebKit drops caches it can rebuild (decoded images, fonts).
    double conservative_threshold = 0;
    // From here it also collects garbage and throws away compiled code.
    double strict_threshold = 0;
    // Here it stops the process if collecting did not bring it back under.
    double kill_threshold = 0;
    // How often the web process measures itself.
    double poll_interval_seconds = 0;

    friend bool operator==(const MemoryCeiling&, const MemoryCeiling&) = default;
};

inline constexpr std::uint32_t smallest_memory_limit_mib = 1024;
inline constexpr std::uint32_t largest_memory_limit_mib = 4096;

// The ceiling for a machine with `physical_bytes` of memory: a quarter of it,
// at least 1 GiB and at most 4 GiB. When the machine does not say, the
// smallest.
MemoryCeiling memory_ceiling_for(std::optional<std::uint64_t> physical_bytes) noexcept;

// The same thresholds around a limit fixed when the program was built (the
// test build's small one).
MemoryCeiling memory_ceiling_at(std::uint32_t limit_mib) noexcept;

}  // namespace morvik::context
