// Window options from arbitrary bytes: as JSON text, and (first byte 0x01) as
// CBOR, which reaches value shapes JSON text cannot spell, such as binary values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "context/window_options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using morvik::context::parse_window_options;
    using morvik::context::window_config_from_json;
    if (size > 0 && data[0] == 0x01) {
        // The CBOR reader recurses and can throw even when told not to; keep
        // its faults out of what this target reports.
        if (size > 1024) return 0;
        nlohmann::json value;
        try {
            value = nlohmann::json::from_cbor(data + 1, data + size, /*strict=*/true,
                                              /*allow_exceptions=*/false);
        } catch (const nlohmann::json::exception&) {
            return 0;
        }
        if (!value.is_discarded()) (void)window_config_from_json(value);
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto first = parse_window_options(text);
    // Parsing is a function of the text alone.
    auto second = parse_window_options(text);
    if (first.has_value() != second.has_value()) __builtin_trap();
    if (first && !(*first == *second)) __builtin_trap();
    return 0;
}
