/*
 * Calls getrandom until the span is full, since one call may return fewer bytes than asked. An
 * interrupted call is retried, other errors panic, and an empty span makes no call.
 */
#include "common/os_random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/panic.hpp"

namespace morvik {

void fill_os_random(std::span<std::byte> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            panic(std::string("failed to read the operating system's random source: ") +
                  std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
}

}  // namespace morvik
