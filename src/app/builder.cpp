#include "app/builder.hpp"

#include <array>
#include <cstddef>

#include "common/os_random.hpp"
#include "common/z85.hpp"

namespace morvik::app {

std::string generate_invoke_key() {
    std::array<std::byte, 16> bytes{};
    fill_os_random(bytes);
    return *z85_encode(bytes);  // 16 is a multiple of 4, so there is always an encoding
}

Builder Builder::with_defaults() {
    return Builder{.invoke_key = generate_invoke_key(), .setup = [] { return Expected<void>{}; }};
}

}  // namespace morvik::app
