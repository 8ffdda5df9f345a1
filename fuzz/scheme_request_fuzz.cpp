// One ipc:// request from arbitrary bytes, through the whole scheme carrier:
//
//   byte 0        method (POST, OPTIONS, GET, or the next line's text)
//   line 1        request URI
//   lines 2..     "name:value" headers, up to an empty line
//   the rest      body
//
// A Corva-Invoke-Key value of "K" stands for the process's key, so that the
// fuzzer reaches the code behind the key check.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/scheme_carrier.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace morvik;
using namespace morvik::bridge;

constexpr std::string_view invoke_key = testing::test_invoke_key;

using Fixture = testing::BridgeFixture<testing::InlineTasks>;

std::string_view next_line(std::string_view& text) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture(testing::trap_on_shown_key);
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string method;
    switch (data[0] % 4) {
        case 0:
            method = "POST";
            break;
        case 1:
            method = "OPTIONS";
            break;
        case 2:
            method = "GET";
            break;
        default:
            method = std::string(next_line(input));
            break;
    }
    const std::string uri(next_line(input));
    HeaderMap headers;
    while (!input.empty()) {
        const std::string_view line = next_line(input);
        if (line.empty()) break;
        const auto colon = line.find(':');
        std::string name(line.substr(0, colon));
        std::string value(colon == std::string_view::npos ? "" : line.substr(colon + 1));
        if (value == "K") value = invoke_key;
        headers.add(std::move(name), std::move(value));
    }
    const std::string body(input);
    const bool key_shown = headers.get("Corva-Invoke-Key") == invoke_key;

    int responses = 0;
    int drops = 0;
    bool body_read = false;
    SchemeRequest request{method, uri, std::move(headers), [&](const BodyReady& ready) {
                              body_read = true;
                              ready(body);
                          }};
    handle_scheme_request(
        fixture.intake, std::move(request), Caller{"main", [] { return std::string("main"); }},
        [&](SchemeResponse response) {
            ++responses;
            if (response.headers.get("access-control-allow-origin") != "*") __builtin_trap();
            if (response.headers.get("access-control-expose-headers") != "Corva-Response") {
                __builtin_trap();
            }
        },
        [&] { ++drops; });

    // Every request is finished exactly once, and a body is only read behind the key.
    if (responses + drops != 1) __builtin_trap();
    if (body_read && !key_shown) __builtin_trap();
    return 0;
}
