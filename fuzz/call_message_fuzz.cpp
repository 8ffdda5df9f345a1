// A posted call message from arbitrary bytes: the reader, the whole message
// carrier behind it, and the callback script of the same text.
//
// An __CORVA_INVOKE_KEY__ of "K" stands for the process's key.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/call_message_parser.hpp"
#include "bridge/message_carrier.hpp"
#include "bridge/reply_scripts.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace morvik;
using namespace morvik::bridge;

constexpr std::string_view invoke_key = testing::test_invoke_key;

using Fixture = testing::BridgeFixture<testing::InlineTasks>;

std::string with_real_key(std::string text) {
    const std::string placeholder = "\"__CORVA_INVOKE_KEY__\":\"K\"";
    const auto at = text.find(placeholder);
    if (at != std::string::npos) {
        text.replace(at, placeholder.size(),
                     "\"__CORVA_INVOKE_KEY__\":\"" + std::string(invoke_key) + "\"");
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture(testing::trap_on_shown_key);
    const std::string text = with_real_key(std::string(reinterpret_cast<const char*>(data), size));

    auto first = parse_call_message(text);
    auto second = parse_call_message(text);
    if (first.has_value() != second.has_value()) __builtin_trap();
    if (!first && first.error() != second.error()) __builtin_trap();
    if (first && (first->cmd != second->cmd || first->callback != second->callback ||
                  first->invoke_key != second->invoke_key)) {
        __builtin_trap();
    }

    static const std::optional<Url> page = Url::parse("https://dashboard.morvik.app/").value();
    std::vector<std::string> scripts;
    handle_message(
        fixture.intake, text, page, Caller{"main", [] { return std::string("main"); }},
        [&](std::string script) { scripts.push_back(std::move(script)); }, fixture.channels);
    // Unreadable text gives one console line; a read call with the wrong key
    // gives nothing; any other call gives exactly one callback script.
    const bool dropped = first && first->invoke_key != invoke_key;
    if (scripts.size() != (dropped ? 0U : 1U)) __builtin_trap();

    // A callback script exists only for JSON text, which cannot run as code.
    auto script = callback_script(7, text);
    if (script.has_value() != nlohmann::json::accept(text)) __builtin_trap();
    return 0;
}
