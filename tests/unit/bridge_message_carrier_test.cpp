/*
 * Follows a call posted by a page as JSON text, from parsing it to the script that answers it. The
 * parser yields either the call's fields or an error with a position; handle_message passes a
 * readable call to the intake, and the reply route turns the reply into a script that runs the
 * page's success or error callback. Large replies are put in a ChannelStore instead, and the
 * script makes the page collect them by id through the fetch command, which works once per id. The
 * tests take these stages one by one and then run them together through handle_message.
 */
#include "bridge/message_carrier.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/call_message_parser.hpp"
#include "bridge/reply_scripts.hpp"
#include "bridge_support.hpp"

namespace morvik::bridge {
namespace {

using namespace testing;
using Json = nlohmann::json;

// The expression goes in as JavaScript source, so a string argument must arrive with its own
// quotes.
std::string run_callback(std::uint32_t id, std::string_view expression) {
    return "window.__CORVA_INTERNALS__.runCallback(" + std::to_string(id) + ", " +
           std::string(expression) + ")";
}

// The script for a stored reply: the page asks for data_id in a header and hands the result to the
// callback. A failed fetch is written to the console and does not reach the error callback.
std::string fetch_script(std::uint32_t data_id, std::uint32_t callback) {
    return "window.__CORVA_INTERNALS__.invoke('plugin:__CORVA_CHANNEL__|fetch', null, { headers: "
           "{ 'Corva-Channel-Id': '" +
           std::to_string(data_id) +
           "' } }).then((value) => { window.__CORVA_INTERNALS__.runCallback(" +
           std::to_string(callback) + ", value); }, (error) => { console.error(error); })";
}

constexpr const char* full_message =
    R"({"cmd":"plugin:window|title","callback":1,"error":2,"payload":{},"__CORVA_INVOKE_KEY__":"k"})";

// The column is that of the last character read when the error is noticed. In
// {"cmd":"a","cmd":"b"} this is 16, the closing quote of the second key; for a wrong number it is
// the last digit, for a map or sequence the opening bracket, for a missing field the closing
// brace. If several fields are missing, the first in a fixed order is named, so {} reports cmd. A
// null payload counts as present, and a null headers still makes a second one a duplicate.
TEST(CallMessage, ReaderErrorsNameTheFieldAndPosition) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"{}", "missing field `cmd` at line 1 column 2"},
        {R"({"cmd":"a"})", "missing field `callback` at line 1 column 11"},
        {R"({"cmd":"a","callback":1,"error":2,"__CORVA_INVOKE_KEY__":"k"})",
         "missing field `payload` at line 1 column 61"},
        {R"({"cmd":"a","callback":1,"error":2,"payload":null})",
         "missing field `__CORVA_INVOKE_KEY__` at line 1 column 49"},
        {R"({"cmd":"a","cmd":"b"})", "duplicate field `cmd` at line 1 column 16"},
        {R"({"cmd":"a","callback":1,"error":2,"payload":null,"__CORVA_INVOKE_KEY__":"k","payload":1})",
         "duplicate field `payload` at line 1 column 85"},
        {R"({"cmd":"a","callback":"x"})",
         "invalid type: string \"x\", expected u32 at line 1 column 25"},
        {R"({"cmd":"a","callback":-1})",
         "invalid value: integer `-1`, expected u32 at line 1 column 24"},
        {R"({"callback":4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
        {R"({"error":1.5})",
         "invalid type: floating point `1.5`, expected u32 at line 1 column 12"},
        {R"({"error":{}})", "invalid type: map, expected u32 at line 1 column 10"},
        {R"({"cmd":5})", "invalid type: integer `5`, expected a string at line 1 column 8"},
        {"{\n  \"cmd\": true\n}",
         "invalid type: boolean `true`, expected a string at line 2 column 13"},
        {R"({"cmd":[1]})", "invalid type: sequence, expected a string at line 1 column 8"},
        {R"({"options":5})",
         "invalid type: integer `5`, expected an options object at line 1 column 12"},
        {R"({"options":{"headers":{"a":1}}})",
         "invalid type: integer `1`, expected a string at line 1 column 28"},
        {R"({"options":{"headers":{"a":null}}})",
         "invalid type: null, expected a string at line 1 column 31"},
        {R"({"options":{"headers":{"a":["b"]}}})",
         "invalid type: sequence, expected a string at line 1 column 28"},
        {R"({"options":{"headers":"a"}})",
         "invalid type: string \"a\", expected a map at line 1 column 25"},
        {R"({"options":{"headers":null,"headers":{}}})",
         "duplicate field `headers` at line 1 column 36"},
        {R"({"options":{"customProtocolIpcBlocked":"yes"}})",
         "invalid type: string \"yes\", expected a boolean at line 1 column 44"},
        {R"({"options":{"customProtocolIpcBlocked":true,"customProtocolIpcBlocked":false}})",
         "duplicate field `customProtocolIpcBlocked` at line 1 column 70"},
        {"[]", "invalid type: sequence, expected a call message object at line 1 column 1"},
        {R"("x")", "invalid type: string \"x\", expected a call message object at line 1 column 3"},
    };
    for (const auto& [text, message] : cases) {
        auto read = parse_call_message(text);
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(read.error(), message) << text;
    }
}

// Covers empty text, a cut-off object, text after a complete message, a byte that is not UTF-8 and
// an unquoted key. Only the start of the error is compared, since the rest is the JSON library's
// wording.
TEST(CallMessage, SyntaxErrorsCarryTheJsonReadersPosition) {
    const std::vector<std::string> cases{
        "", R"({"cmd":)", std::string(full_message) + " x", "{\"cmd\":\"\xff\"}", "{cmd:1}",
    };
    for (const auto& text : cases) {
        auto read = parse_call_message(text);
        ASSERT_FALSE(read) << text;
        EXPECT_TRUE(read.error().starts_with("parse error at line 1, column ")) << read.error();
    }
}

// Field names count at the top level alone: the cmd and callback nested in extra are skipped,
// though their values would be type errors higher up. 4294967295 is the largest id that fits in 32
// bits. Header lookup ignores case, and null options read the same as none.
TEST(CallMessage, ReadsFieldsIgnoresExtrasAndDefaultsOptions) {
    auto plain = parse_call_message(full_message);
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->cmd, "plugin:window|title");
    EXPECT_EQ(plain->callback, 1U);
    EXPECT_EQ(plain->error, 2U);
    EXPECT_EQ(plain->payload, Json::object());
    EXPECT_EQ(plain->invoke_key, "k");
    EXPECT_EQ(plain->headers.size(), 0U);
    EXPECT_FALSE(plain->custom_protocol_ipc_blocked);

    auto full = parse_call_message(R"({"extra":{"cmd":[1,{"callback":null}]},"cmd":"c",
        "callback":4294967295,"error":0,"payload":{"a":[1,{"b":"x"}],"a":2},
        "options":{"headers":{"Corva-Channel-Id":"7","X":"y"},"customProtocolIpcBlocked":true,
                   "other":{"deep":[[]]}},
        "__CORVA_INVOKE_KEY__":"key","more":1})");
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->cmd, "c");
    EXPECT_EQ(full->callback, 4294967295U);
    EXPECT_EQ(full->payload, (Json{{"a", 2}})) << "a repeated payload member keeps its last value";
    EXPECT_EQ(full->headers.get("corva-channel-id"), "7");
    EXPECT_EQ(full->headers.get("x"), "y");
    EXPECT_TRUE(full->custom_protocol_ipc_blocked);
    EXPECT_EQ(full->invoke_key, "key");

    auto null_options = parse_call_message(
        R"({"cmd":"c","callback":1,"error":2,"payload":5,"options":null,"__CORVA_INVOKE_KEY__":"k"})");
    ASSERT_TRUE(null_options) << null_options.error();
    EXPECT_EQ(null_options->payload, Json(5));
    EXPECT_FALSE(null_options->custom_protocol_ipc_blocked);
}

// Null is accepted for the whole headers map, while a null value for a single header is an error.
TEST(CallMessage, NullHeadersAreNoHeaders) {
    auto read = parse_call_message(
        R"({"cmd":"c","callback":1,"error":2,"payload":5,
            "options":{"headers":null,"customProtocolIpcBlocked":true},"__CORVA_INVOKE_KEY__":"k"})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->headers.size(), 0U);
    EXPECT_TRUE(read->custom_protocol_ipc_blocked) << "the options after null headers still count";
}

// Reading one level per function call would need 100,000 nested frames. The text is nested both in
// a field that is skipped and in the payload that is kept, so both paths are covered, as is
// destroying the parsed value.
TEST(CallMessage, DeepPayloadsAndExtrasDoNotExhaustTheStack) {
    constexpr std::size_t depth = 100'000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    const std::string text = R"({"cmd":"c","callback":1,"error":2,"extra":)" + deep +
                             R"(,"payload":)" + deep + R"(,"__CORVA_INVOKE_KEY__":"k"})";
    auto read = parse_call_message(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->payload.is_array());
}

// A JSON array text of exactly `length` bytes holding a ' and a \.
std::string array_of_length(std::size_t length) {
    // Three bytes: a quote and two backslashes, which JSON reads as one. With the 4 bytes of
    // brackets and quotes that leaves length - 7 for the filler, so length must be at least 7 or
    // the subtraction wraps around.
    const std::string inner = "'\\\\";
    return "[\"" + inner + std::string(length - 4 - inner.size(), 'a') + "\"]";
}

// An array of 10240 bytes is still written into the script as it is; one byte more and it is
// passed as a string to JSON.parse.
TEST(CallbackScript, LargeObjectsAndArraysGoThroughJsonParse) {
    const std::string at_limit = array_of_length(10240);
    const std::string over_limit = array_of_length(10241);
    ASSERT_EQ(at_limit.size(), 10240U);

    EXPECT_EQ(callback_script(5, at_limit).value(), run_callback(5, at_limit));

    // Inside a single-quoted JavaScript string the quote gains a backslash and each of the two
    // backslashes is doubled, giving four. The filler is the same 10234 bytes as in over_limit.
    std::string escaped = "[\"\\'\\\\\\\\" + std::string(10241 - 7, 'a') + "\"]";
    EXPECT_EQ(callback_script(5, over_limit).value(),
              run_callback(5, "JSON.parse('" + escaped + "')"));

    const std::string long_string = "\"" + std::string(20000, 'a') + "\"";
    EXPECT_EQ(callback_script(5, long_string).value(), run_callback(5, long_string))
        << "only objects and arrays are wrapped";

    const std::string with_newlines = "[\n" + std::string(10240, ' ') + "1\r\n]";
    EXPECT_EQ(callback_script(1, with_newlines).value(),
              run_callback(1, "JSON.parse('[\\n" + std::string(10240, ' ') + "1\\r\\n]')"))
        << "a line break would end the string literal";
}

// The reply text becomes part of a script, so it must be one complete JSON value with nothing
// after it. [1]// and {"a":1} { start with a valid value and are still refused.
TEST(CallbackScript, AValueThatIsNotJsonNeverBecomesCode) {
    for (const char* text : {"1);alert(1", "", "{\"a\":1} {", "undefined", "'x'", "[1]//"}) {
        auto script = callback_script(1, text);
        EXPECT_FALSE(script) << text;
    }
}

struct RouteCase {
    const char* what;
    std::string key;
    bool blocked;
    Reply reply;
    std::string script;
};

// Callback 1 is for success and 2 for failure. When the custom protocol is blocked, bytes go out
// as a plain array of numbers and a medium object is written inline instead of being stored. Text
// that merely starts like an array is parsed first, and the parser's message goes to the error
// callback.
TEST(MessageReplyRoute, ChoosesChannelOrScriptByReplyKind) {
    // 9000 + 8 = 9008 bytes: enough to be stored on the channel, but below the size at which an
    // inline value is wrapped in JSON.parse.
    const std::string medium_object = "{\"a\":\"" + std::string(9000, 'x') + "\"}";
    const std::string plain_key = "plugin:window|title";
    // Replies to the fetch command itself go inline; storing one would only send the page off to
    // fetch again.
    const std::string fetch_key = "plugin:__CORVA_CHANNEL__|fetch";
    const std::vector<RouteCase> cases{
        {"small object by channel", plain_key, false, JsonSuccess{"{\"a\":1}"},
         run_callback(1, "{\"a\":1}")},
        {"string by script", plain_key, false, JsonSuccess{"\"s\""}, run_callback(1, "\"s\"")},
        {"number by script", plain_key, false, JsonSuccess{"42"}, run_callback(1, "42")},
        {"null by script", plain_key, false, JsonSuccess{"null"}, run_callback(1, "null")},
        {"medium object stored", plain_key, false, JsonSuccess{medium_object}, fetch_script(0, 1)},
        {"medium object, blocked", plain_key, true, JsonSuccess{medium_object},
         run_callback(1, medium_object)},
        {"medium object to the fetch command", fetch_key, false, JsonSuccess{medium_object},
         run_callback(1, medium_object)},
        {"bytes by channel", plain_key, false, BytesSuccess{std::string("\x01\x02", 2)},
         run_callback(1, "new Uint8Array([1,2]).buffer")},
        {"bytes, blocked", plain_key, true, BytesSuccess{std::string("\x00\xff", 2)},
         run_callback(1, "[0,255]")},
        {"failure", plain_key, false, Failure{Json("no")}, run_callback(2, "\"no\"")},
        {"object-looking code on the channel", plain_key, false, JsonSuccess{"[1]);alert(1);(["},
         run_callback(2,
                      "\"parse error at line 1, column 4: syntax error while parsing value - "
                      "invalid literal; last read: '1])'; expected end of input\"")},
    };
    for (const auto& c : cases) {
        // A new store for each case makes the first id 0, which the expected fetch script relies
        // on.
        ChannelStore channels;
        std::vector<std::string> scripts;
        auto route = message_reply_route(
            c.key, 1, 2, c.blocked, [&](std::string s) { scripts.push_back(std::move(s)); },
            channels);
        route(c.reply);
        ASSERT_EQ(scripts.size(), 1U) << c.what;
        EXPECT_EQ(scripts[0], c.script) << c.what;
    }
}

// Uses the blocked route, so the check on the JSON text is shown to hold there as well as on the
// channel.
TEST(MessageReplyRoute, EmptyJsonTextCallsTheErrorCallback) {
    ChannelStore channels;
    std::vector<std::string> scripts;
    message_reply_route(
        "x", 1, 2, true, [&](std::string s) { scripts.push_back(std::move(s)); },
        channels)(JsonSuccess{""});
    ASSERT_EQ(scripts.size(), 1U);
    EXPECT_TRUE(scripts[0].starts_with(
        "window.__CORVA_INTERNALS__.runCallback(2, \"parse error at line 1, column 1"))
        << scripts[0];
}

struct ChannelCase {
    Reply reply;
    bool stored;
};

// The limits are tested from both sides: JSON is stored from 8192 bytes and raw bytes from 1024.
// object_of subtracts the 8 characters around the filler to hit the length exactly.
TEST(ReplyChannel, SendsSmallBodiesInlineAndStoresLargeOnes) {
    const auto object_of = [](std::size_t length) {
        return "{\"a\":\"" + std::string(length - 8, 'x') + "\"}";
    };
    const std::vector<ChannelCase> cases{
        {JsonSuccess{object_of(8191)}, false},
        {JsonSuccess{object_of(8192)}, true},
        {BytesSuccess{std::string(1023, '\x07')}, false},
        {BytesSuccess{std::string(1024, '\x07')}, true},
    };
    for (const auto& c : cases) {
        ChannelStore channels;
        std::vector<std::string> scripts;
        message_reply_route(
            "plugin:window|title", 3, 4, false,
            [&](std::string s) { scripts.push_back(std::move(s)); }, channels)(c.reply);
        ASSERT_EQ(scripts.size(), 1U);
        // Taking id 0 tells whether anything was stored, since the store was empty before this
        // reply.
        auto stored = channels.take(0);
        EXPECT_EQ(stored.has_value(), c.stored) << scripts[0].substr(0, 80);
        if (c.stored) {
            EXPECT_EQ(scripts[0], fetch_script(0, 3));
        } else {
            EXPECT_TRUE(scripts[0].starts_with("window.__CORVA_INTERNALS__.runCallback(3, "));
        }
    }
}

// Both kinds of body share one run of ids starting at 0. Taking removes the entry, so a second
// take finds nothing, just like an id that was never given out.
TEST(ChannelStore, IdsCountUpAndEachEntryIsTakenOnce) {
    ChannelStore channels;
    EXPECT_EQ(channels.put(JsonSuccess{"1"}), 0U);
    EXPECT_EQ(channels.put(BytesSuccess{"b"}), 1U);
    auto first = channels.take(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(std::get<JsonSuccess>(*first).json_text, "1");
    EXPECT_FALSE(channels.take(0));
    EXPECT_FALSE(channels.take(7));
    EXPECT_EQ(std::get<BytesSuccess>(*channels.take(1)).bytes, "b");
}

// An id that parses but has no entry gives "data not found", whether it was used up or never
// existed. A header that is absent or does not parse as a 32-bit number gives the other failure.
TEST(ChannelFetch, AnswersStoredBodiesOnceAndItsTwoFailures) {
    Bridge bridge;
    const auto json_id = bridge.channels.put(JsonSuccess{"{\"big\":true}"});
    const auto bytes_id = bridge.channels.put(BytesSuccess{"\x01\x02"});
    // The replies are read as soon as handle returns, so the command has to answer within that
    // call.
    const auto fetch = [&](std::optional<std::string> id) {
        HeaderMap headers;
        if (id) headers.add("corva-channel-id", *id);
        Replies replies;
        bridge.intake.handle(bridge.request("plugin:__CORVA_CHANNEL__|fetch", dashboard,
                                            nlohmann::json(nullptr), std::move(headers)),
                             caller(), replies.route());
        return replies;
    };

    auto json = fetch(std::to_string(json_id));
    ASSERT_EQ(json.got.size(), 1U);
    EXPECT_EQ(std::get<JsonSuccess>(json.got[0]).json_text, "{\"big\":true}");
    // A leading plus sign is accepted in the id, unlike the minus sign and the leading space tried
    // below.
    auto bytes = fetch("+" + std::to_string(bytes_id));
    ASSERT_EQ(bytes.got.size(), 1U);
    EXPECT_EQ(std::get<BytesSuccess>(bytes.got[0]).bytes, "\x01\x02");

    EXPECT_EQ(fetch(std::to_string(json_id)).failure_text(), "data not found");
    EXPECT_EQ(fetch("99").failure_text(), "data not found");
    for (const char* bad : {"", "x", "-1", "4294967296", " 1"}) {
        EXPECT_EQ(fetch(std::string(bad)).failure_text(), "missing channel id header") << bad;
    }
    EXPECT_EQ(fetch(std::nullopt).failure_text(), "missing channel id header");
}

// The callback captures this, so the Posted object must stay in place and outlive it.
struct Posted {
    std::vector<std::string> scripts;
    Evaluate evaluate() {
        return [this](std::string s) { scripts.push_back(std::move(s)); };
    }
};

// cmd and key are inserted without escaping, so they must not contain quotes or backslashes.
// options is raw JSON and is left out when empty.
std::string message(std::string_view cmd, std::string_view key, std::string_view options = "") {
    std::string text = R"({"cmd":")" + std::string(cmd) +
                       R"(","callback":1,"error":2,"payload":{},"__CORVA_INVOKE_KEY__":")" +
                       std::string(key) + "\"";
    if (!options.empty()) text += R"(,"options":)" + std::string(options);
    return text + "}";
}

// A refusal is an ordinary failure reply: its text reaches callback 2 as a JSON string.
TEST(HandleMessage, RefusedCallRunsTheErrorCallback) {
    Bridge bridge;
    Posted posted;
    handle_message(bridge.intake, message("plugin:window|title", test_invoke_key),
                   url("https://dashboard.morvik.app/home"), caller(), posted.evaluate(),
                   bridge.channels);
    ASSERT_EQ(posted.scripts.size(), 1U);
    EXPECT_EQ(posted.scripts[0],
              run_callback(2, "\"Command plugin:window|title not allowed by ACL\""));
}

// With a wrong key the page is told nothing, not even through its error callback; the single
// reported line is the only trace.
TEST(HandleMessage, WrongKeyGivesOneLineAndNoScript) {
    Bridge bridge;
    Posted posted;
    handle_message(bridge.intake, message("plugin:window|title", "not-the-key"),
                   url("https://dashboard.morvik.app/"), caller(), posted.evaluate(),
                   bridge.channels);
    EXPECT_TRUE(posted.scripts.empty());
    EXPECT_EQ(bridge.reported.size(), 1U);
}

// Text that cannot be parsed yields no callback id to answer on, so the error is logged in the
// page's console.
TEST(HandleMessage, UnreadableTextGoesToTheConsole) {
    Bridge bridge;
    Posted posted;
    handle_message(bridge.intake, "{}", url("https://dashboard.morvik.app/"), caller(),
                   posted.evaluate(), bridge.channels);
    ASSERT_EQ(posted.scripts.size(), 1U);
    EXPECT_EQ(posted.scripts[0], "console.error(\"missing field `cmd` at line 1 column 2\")");
}

// The key is checked before the address. With the right key the page hears through its error
// callback that it has no address; with a wrong key it gets no script at all.
TEST(HandleMessage, PageWithoutAnAddressRunsNoCommand) {
    Bridge bridge;
    Posted posted;
    handle_message(bridge.intake, message("plugin:__CORVA_CHANNEL__|fetch", test_invoke_key),
                   std::nullopt, caller(), posted.evaluate(), bridge.channels);
    ASSERT_EQ(posted.scripts.size(), 1U);
    EXPECT_EQ(posted.scripts[0], run_callback(2, "\"the calling page has no valid address\""));

    Posted without_key;
    handle_message(bridge.intake, message("x", "wrong"), std::nullopt, caller(),
                   without_key.evaluate(), bridge.channels);
    EXPECT_TRUE(without_key.scripts.empty());
}

// The same message is sent twice. The first call takes the stored body and gets it inline; the
// second finds the entry gone and ends in the error callback.
TEST(HandleMessage, FetchCommandReadsItsHeaderFromTheOptions) {
    Bridge bridge;
    const auto id = bridge.channels.put(JsonSuccess{"{\"v\":1}"});
    Posted posted;
    const std::string options = R"({"headers":{"Corva-Channel-Id":")" + std::to_string(id) +
                                R"("},"customProtocolIpcBlocked":true})";
    handle_message(
        bridge.intake, message("plugin:__CORVA_CHANNEL__|fetch", test_invoke_key, options),
        url("https://dashboard.morvik.app/"), caller(), posted.evaluate(), bridge.channels);
    handle_message(
        bridge.intake, message("plugin:__CORVA_CHANNEL__|fetch", test_invoke_key, options),
        url("https://dashboard.morvik.app/"), caller(), posted.evaluate(), bridge.channels);
    ASSERT_EQ(posted.scripts.size(), 2U);
    EXPECT_EQ(posted.scripts[0], run_callback(1, "{\"v\":1}"));
    EXPECT_EQ(posted.scripts[1], run_callback(2, "\"data not found\""));
}

// The command sees the same thing as when the header is absent, so it answers with its usual
// failure.
TEST(HandleMessage, NullHeadersReachTheCommandAsNoHeaders) {
    Bridge bridge;
    Posted posted;
    handle_message(bridge.intake,
                   message("plugin:__CORVA_CHANNEL__|fetch", test_invoke_key,
                           R"({"headers":null,"customProtocolIpcBlocked":true})"),
                   url("https://dashboard.morvik.app/"), caller(), posted.evaluate(),
                   bridge.channels);
    ASSERT_EQ(posted.scripts.size(), 1U);
    EXPECT_EQ(posted.scripts[0], run_callback(2, "\"missing channel id header\""));
}

}  // namespace
}  // namespace morvik::bridge
