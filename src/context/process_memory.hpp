#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "context/memory_ceiling.hpp"

namespace morvik::context {

// WebKit measures a web process against its ceiling only every few seconds,
// and by a measurement up to a second old: a page that takes memory fast
// goes gigabytes past it first. The window process therefore also looks at
// each web process's own memory, which the kernel reports cheaply, and
// stops one that reaches the ceiling.

// The memory a process holds for itself (resident anonymous pages and what
// is swapped out), in KiB, from the text of /proc/<pid>/status; nullopt when
// the text says neither.
std::optional<std::uint64_t> private_kib_in_status(std::string_view status) noexcept;

// The same for process `pid`, read from the proc file system.
std::optional<std::uint64_t> private_kib_of(int pid);

// Whether a process holding `private_kib` has reached the ceiling.
bool reached_ceiling(std::uint64_t private_kib, const MemoryCeiling& ceiling) noexcept;

// The fastest a page takes memory that the looks keep up with: at this rate
// a page is found at most `overshoot_mib` past the ceiling. Each look costs
// the window process a wake-up and a read; near the ceiling it looks four
// times a second.
inline constexpr std::uint64_t fastest_growth_mib_per_second = 1024;
inline constexpr std::uint64_t overshoot_mib = 256;
inline constexpr std::chrono::milliseconds shortest_look_gap{50};
inline constexpr std::chrono::milliseconds longest_look_gap{1000};

// How long the next look may wait: the time the room left under the ceiling
// and the overshoot last at the fastest growth, between the shortest and the
// longest gap.
std::chrono::milliseconds next_look_after(std::uint64_t private_kib,
                                          const MemoryCeiling& ceiling) noexcept;

}  // namespace morvik::context
