/*
 * Measures the memory a process holds for itself and decides how soon to measure again. The text
 * of a proc status file goes through one line scanner, which yields the two figures that are added
 * up. The other two functions are pure arithmetic on that sum and a MemoryCeiling: one tells
 * whether the limit is reached, the other turns the remaining room into a waiting time. Nothing is
 * kept between calls.
 */
#include "context/process_memory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "common/unique_fd.hpp"

namespace morvik::context {
namespace {

// The KiB of a "Name:   1234 kB" line of `status`; nullopt without one.
std::optional<std::uint64_t> field_kib(std::string_view status, std::string_view name) noexcept {
    std::size_t at = 0;
    while (at < status.size()) {
        const auto end = std::min(status.find('\n', at), status.size());
        std::string_view line = status.substr(at, end - at);
        at = end + 1;
        // The colon has to follow the name directly, so a longer field name that merely starts
        // with `name` is passed over.
        if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':')
            continue;
        line.remove_prefix(name.size() + 1);
        // With nothing but blanks the search gives npos; the min then empties the line, and
        // from_chars reports an error.
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        std::uint64_t value = 0;
        auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (error != std::errc() || std::string_view(rest, line.data() + line.size()) != " kB")
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> private_kib_in_status(std::string_view status) noexcept {
    const auto anonymous = field_kib(status, "RssAnon");
    const auto swapped = field_kib(status, "VmSwap");
    // One missing figure counts as 0; only when both are missing is there no answer.
    if (!anonymous && !swapped) return std::nullopt;
    return anonymous.value_or(0) + swapped.value_or(0);
}

std::optional<std::uint64_t> private_kib_of(int pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    // The whole status text is under 2 KiB.
    std::array<char, 8192> text{};
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t n = read(fd.get(), text.data() + length, text.size() - length);
        // An error ends the reading like the end of the file does; if nothing was read, the empty
        // text gives nullopt.
        if (n <= 0) break;
        length += static_cast<std::size_t>(n);
    }
    return private_kib_in_status(std::string_view(text.data(), length));
}

bool reached_ceiling(std::uint64_t private_kib, const MemoryCeiling& ceiling) noexcept {
    const auto limit_kib =
        static_cast<double>(ceiling.limit_mib) * 1024.0 * std::max(ceiling.kill_threshold, 0.0);
    // A limit of 0 means no ceiling. With 1024 MiB and a kill threshold of 1.0 the answer turns
    // true at 1048576 KiB.
    return ceiling.limit_mib > 0 && static_cast<double>(private_kib) >= limit_kib;
}

std::chrono::milliseconds next_look_after(std::uint64_t private_kib,
                                          const MemoryCeiling& ceiling) noexcept {
    const std::uint64_t limit_kib = std::uint64_t{ceiling.limit_mib} * 1024;
    // Tested before subtracting, since the unsigned difference would wrap past the limit. At or
    // over it only the overshoot is left: 262144 KiB / 1048 KiB per ms gives 250 ms.
    const std::uint64_t room_kib =
        (limit_kib > private_kib ? limit_kib - private_kib : 0) + overshoot_mib * 1024;
    // KiB per millisecond at the fastest growth.
    const std::uint64_t per_ms = fastest_growth_mib_per_second * 1024 / 1000;
    const auto gap = std::chrono::milliseconds(room_kib / per_ms);
    return std::clamp(gap, shortest_look_gap, longest_look_gap);
}

}  // namespace morvik::context
