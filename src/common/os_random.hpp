#pragma once

#include <cstddef>
#include <span>

namespace morvik {

// Fills `out` from the operating system's random source. Failure to obtain
// random bytes is fatal: nothing here may fall back to a weaker source.
void fill_os_random(std::span<std::byte> out);

}  // namespace morvik
