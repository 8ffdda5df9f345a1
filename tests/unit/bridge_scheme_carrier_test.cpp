/*
 * Checks how a request on the ipc scheme is parsed, judged and answered. The early tests call the
 * head parser, the body parser and the response builders directly; the later ones send whole
 * requests through handle_scheme_request. There the method, the web view and the invoke key are
 * settled before the body is asked for, then the body is parsed and the command is looked up or
 * refused. A request ends either in one response, with CORS headers, or in a drop with no
 * response. Most tests start from complete_headers and change what they need.
 */
#include "bridge/scheme_carrier.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge_support.hpp"

namespace morvik::bridge {
namespace {

using namespace testing;
using Json = nlohmann::json;

HeaderMap headers(std::initializer_list<std::pair<std::string, std::string>> entries) {
    HeaderMap map;
    for (const auto& [name, value] : entries) map.add(name, value);
    return map;
}

// A head that parses without error, so a failure in a test comes from the header that the test
// changed.
HeaderMap complete_headers() {
    return headers({{"Content-Type", "application/json"},
                    {"Corva-Invoke-Key", std::string(test_invoke_key)},
                    {"Origin", std::string(dashboard)},
                    {"Corva-Callback", "11"},
                    {"Corva-Error", "12"}});
}

// One way to spoil complete_headers, with the exact message expected. The changes are applied in
// turn, each replacing or removing one header.
struct HeadCase {
    const char* what;
    std::vector<std::pair<std::string, std::optional<std::string>>> changes;  // nullopt removes
    const char* message;
};

// The order is content type, invoke key, origin, callback, error. The rows about order also remove
// the headers that are checked later, so they pass only if the earlier check wins. Other rows
// spoil a single header and separate three stages: absent, not plain text, and text with a wrong
// meaning.
TEST(SchemeHead, ReportsTheFirstFailureInParseOrder) {
    const std::vector<HeadCase> cases{
        {"bad content type before everything",
         {{"Content-Type", "json"},
          {"Corva-Invoke-Key", std::nullopt},
          {"Origin", std::nullopt},
          {"Corva-Callback", std::nullopt},
          {"Corva-Error", std::nullopt}},
         "unknown content type"},
        {"present but empty content type", {{"Content-Type", ""}}, "unknown content type"},
        {"invoke key before origin",
         {{"Corva-Invoke-Key", std::nullopt},
          {"Origin", std::nullopt},
          {"Corva-Callback", std::nullopt},
          {"Corva-Error", std::nullopt}},
         "missing Corva-Invoke-Key header"},
        {"invoke key with a control byte",
         {{"Corva-Invoke-Key", "abc\x01"}},
         "Corva invoke key header value must be a string"},
        {"invoke key with a byte above 0x7E",
         {{"Corva-Invoke-Key", "abc\xc3\xa9"}},
         "Corva invoke key header value must be a string"},
        {"origin before callbacks",
         {{"Origin", std::nullopt},
          {"Corva-Callback", std::nullopt},
          {"Corva-Error", std::nullopt}},
         "missing Origin header"},
        {"origin with DEL", {{"Origin", "https://a\x7f"}}, "Origin header value must be a string"},
        {"opaque origin", {{"Origin", "null"}}, "Origin header is not a valid URL"},
        {"relative origin", {{"Origin", "/index.html"}}, "Origin header is not a valid URL"},
        {"callback before error",
         {{"Corva-Callback", std::nullopt}, {"Corva-Error", std::nullopt}},
         "missing Corva-Callback header"},
        {"callback with a control byte",
         {{"Corva-Callback", "1\n"}},
         "Corva callback header value must be a string"},
        {"callback not a number",
         {{"Corva-Callback", "seven"}},
         "Corva callback header value must be a numeric string"},
        {"error missing", {{"Corva-Error", std::nullopt}}, "missing Corva-Error header"},
        {"error with a control byte",
         {{"Corva-Error", "\x02"}},
         "Corva error header value must be a string"},
        {"error not a number",
         {{"Corva-Error", "-1"}},
         "Corva error header value must be a numeric string"},
    };
    for (const auto& c : cases) {
        HeaderMap map = complete_headers();
        for (const auto& [name, value] : c.changes) {
            // Copies all headers but the named one, then adds the new value if there is one. Names
            // are compared byte for byte, so a case must spell them as complete_headers does.
            HeaderMap next;
            for (const auto& [n, v] : map) {
                if (n != name) next.add(n, v);
            }
            if (value) next.add(name, *value);
            map = std::move(next);
        }
        auto head = parse_scheme_head("ipc://localhost/x", map);
        // Stops here on success, since error() may be read only from a failed result.
        ASSERT_FALSE(head) << c.what;
        EXPECT_EQ(head.error(), c.message) << c.what;
    }
}

// One leading plus and leading zeros are accepted; blanks, signs such as -, and trailing
// characters are not. The largest id is 4294967295, which is 2^32 - 1, and the next number is
// refused instead of wrapping to 0. The 23-digit row does not fit 64 bits either, so parsing into
// a wider type first must also notice overflow.
TEST(SchemeHead, CallbackIdsAreStrictDecimalU32) {
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases{
        {"+7", 7},
        {"7", 7},
        {"007", 7},
        {"0", 0},
        {"4294967295", 4294967295U},
        {"-7", std::nullopt},
        {"7 ", std::nullopt},
        {" 7", std::nullopt},
        {"\t7", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++7", std::nullopt},
        {"7a", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        HeaderMap map = complete_headers();
        // Replaces the 11 from complete_headers, where add could leave both values.
        map.set("Corva-Callback", text);
        auto head = parse_scheme_head("ipc://localhost/x", map);
        if (expected) {
            ASSERT_TRUE(head) << '"' << text << "\": " << head.error();
            EXPECT_EQ(head->callback, *expected) << text;
        } else {
            ASSERT_FALSE(head) << '"' << text << '"';
            EXPECT_EQ(head.error(), "Corva callback header value must be a numeric string") << text;
        }
    }
}

// The key is the path without its leading slash and without the query. Bytes that are not valid
// UTF-8 after decoding turn into U+FFFD, so %FF gives EF BF BD. A missing path and a lone slash
// both give an empty key, which is still a successful parse.
TEST(SchemeHead, CommandKeyIsThePercentDecodedPath) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ipc://localhost/plugin%3Awindow%7Ctitle", "plugin:window|title"},
        {"ipc://localhost/plugin:window|title", "plugin:window|title"},
        {"ipc://localhost/a%20b", "a b"},
        {"ipc://localhost/%FF", "\xEF\xBF\xBD"},
        {"ipc://localhost/caf%C3%A9", "caf\xC3\xA9"},
        {"ipc://localhost/x?y=1", "x"},
        {"ipc://localhost/", ""},
        {"ipc://localhost", ""},
    };
    for (const auto& [uri, key] : cases) {
        auto head = parse_scheme_head(uri, complete_headers());
        ASSERT_TRUE(head) << uri;
        EXPECT_EQ(head->key, key) << uri;
    }
}

// A missing header, or one with a control byte, counts as plain bytes, while readable text that is
// not a media type is an error, as the head cases above show. Type and parameter names are
// lower-cased and the blank after the semicolon goes, but the parameter value keeps its case:
// UTF-8 stays UTF-8.
TEST(SchemeHead, ContentTypeFallsBackToBytesAndKeepsParameters) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
        {std::nullopt, "application/octet-stream"},
        {"application/json\x01", "application/octet-stream"},
        {"Application/JSON; Charset=UTF-8", "application/json;charset=UTF-8"},
        {"text/plain", "text/plain"},
    };
    for (const auto& [value, expected] : cases) {
        HeaderMap map = complete_headers();
        // Starts without a content type, so that the nullopt row really sends none.
        HeaderMap without;
        for (const auto& [n, v] : map) {
            if (n != "Content-Type") without.add(n, v);
        }
        // The lower-case name is deliberate input: header lookup must ignore case.
        if (value) without.add("content-type", *value);
        auto head = parse_scheme_head("ipc://localhost/x", without);
        ASSERT_TRUE(head) << expected;
        EXPECT_EQ(head->content_type, expected);
    }
}

// The content type alone decides how a body is read, and the content is not sniffed. An empty JSON
// body stands for an empty object, parameters such as charset do not affect the choice, and a
// refused type is quoted whole in the message.
TEST(SchemeBody, IsReadByContentType) {
    auto raw = parse_scheme_body("application/octet-stream", "{\"a\":1}");
    ASSERT_TRUE(raw);
    EXPECT_EQ(std::get<Bytes>(*raw), "{\"a\":1}") << "JSON-looking bytes stay bytes";

    auto empty = parse_scheme_body("application/json", "");
    ASSERT_TRUE(empty);
    EXPECT_EQ(std::get<Json>(*empty), Json::object());

    auto with_charset = parse_scheme_body("application/json;charset=utf-8", "[1,2]");
    ASSERT_TRUE(with_charset);
    EXPECT_EQ(std::get<Json>(*with_charset), Json::parse("[1,2]"));

    auto broken = parse_scheme_body("application/json", "{\"a\":");
    ASSERT_FALSE(broken);
    // The input has five characters, so its unexpected end is reported as column 6. The JSON
    // library's own "[json.exception" prefix must be cut from the message.
    EXPECT_TRUE(broken.error().starts_with("parse error at line 1, column 6")) << broken.error();
    EXPECT_EQ(broken.error().find("[json.exception"), std::string::npos);

    auto other = parse_scheme_body("text/plain;charset=utf-8", "hi");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), "content type text/plain;charset=utf-8 is not implemented");
}

// A parser that recursed once per bracket would need 100,000 stack frames here. Destroying the
// value at the end of the test puts the same demand on the destructor.
TEST(SchemeBody, DeeplyNestedJsonDoesNotExhaustTheStack) {
    constexpr std::size_t depth = 100'000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    auto body = parse_scheme_body("application/json", deep);
    ASSERT_TRUE(body);
    // Looks at the value by reference, because copying a value nested this deeply would recurse
    // once per level.
    EXPECT_TRUE(std::get<Json>(*body).is_array());
}

// Without the first header a browser keeps the response from a page of another origin; without the
// second, the page's script cannot read Corva-Response and so cannot tell success from failure.
void expect_cors(const SchemeResponse& response) {
    EXPECT_EQ(response.headers.get("access-control-allow-origin"), "*");
    EXPECT_EQ(response.headers.get("access-control-expose-headers"), "Corva-Response");
}

// A failed command still answers 200, and Corva-Response carries the outcome. Failure values are
// sent as JSON, so the text no arrives with its quotes. The last row holds invalid UTF-8, which
// must come out as U+FFFD, though the JSON library's default is to throw when it writes such a
// string.
TEST(SchemeResponses, FollowTheReplyTable) {
    struct Case {
        Reply reply;
        const char* content_type;
        const char* corva_response;
        // Null marks the bytes row, whose body begins with a zero byte and so cannot be given as a
        // C string.
        const char* body;
    };
    const std::vector<Case> cases{
        {JsonSuccess{"{\"a\":1}"}, "application/json", "ok", "{\"a\":1}"},
        {BytesSuccess{std::string("\x00\xff", 2)}, "application/octet-stream", "ok", nullptr},
        {Failure{Json("no")}, "application/json", "error", "\"no\""},
        {Failure{Json("\xff")}, "application/json", "error", "\"\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        const auto response = scheme_reply_response(c.reply);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.headers.get("content-type"), c.content_type);
        EXPECT_EQ(response.headers.get("Corva-Response"), c.corva_response);
        EXPECT_EQ(response.body, c.body ? std::string(c.body) : std::string("\x00\xff", 2));
        expect_cors(response);
    }

    // Answers that report a failed request instead of a command's result are plain text with their
    // own status and have no Corva-Response.
    const auto error = scheme_error_response(405, "only POST and OPTIONS are allowed");
    EXPECT_EQ(error.status, 405);
    EXPECT_EQ(error.headers.get("content-type"), "text/plain");
    EXPECT_FALSE(error.headers.contains("Corva-Response"));
    EXPECT_EQ(error.body, "only POST and OPTIONS are allowed");
    expect_cors(error);

    const auto preflight = scheme_preflight_response();
    EXPECT_EQ(preflight.status, 200);
    // Lets the browser send the custom Corva- headers in the request that follows the preflight.
    EXPECT_EQ(preflight.headers.get("access-control-allow-headers"), "*");
    EXPECT_FALSE(preflight.headers.contains("content-type"));
    EXPECT_FALSE(preflight.headers.contains("Corva-Response"));
    EXPECT_TRUE(preflight.body.empty());
    expect_cors(preflight);
}

// One request through handle_scheme_request, with what came back.
struct Outcome {
    // Kept as a list so that a second answer to the same request would be noticed.
    std::vector<SchemeResponse> responses;
    int drops = 0;
    int body_reads = 0;
};

// Hands over the body as soon as it is asked for, so the tests can inspect the outcome right after
// the call. The callbacks refer to the local outcome and must not run after this function returns.
// A dead web view is passed as an empty caller.
Outcome run(Bridge& bridge, std::string method, std::string uri, HeaderMap map,
            std::string body = "", bool webview_alive = true) {
    Outcome outcome;
    SchemeRequest request{std::move(method), std::move(uri), std::move(map),
                          [&outcome, body](const BodyReady& ready) {
                              ++outcome.body_reads;
                              ready(body);
                          }};
    handle_scheme_request(
        bridge.intake, std::move(request),
        webview_alive ? std::optional<Caller>(caller()) : std::nullopt,
        [&](SchemeResponse response) { outcome.responses.push_back(std::move(response)); },
        [&] { ++outcome.drops; });
    return outcome;
}

// Methods are matched with case, so "post" gets 405 like GET. A POST whose web view is gone gets
// 500. In each row the answer comes before the body is asked for.
TEST(SchemeRequest, MethodsAndAGoneWebView) {
    Bridge bridge;
    struct Case {
        const char* method;
        bool alive;
        int status;
        const char* body;
    };
    const std::vector<Case> cases{
        {"OPTIONS", true, 200, ""},
        {"GET", true, 405, "only POST and OPTIONS are allowed"},
        {"PUT", true, 405, "only POST and OPTIONS are allowed"},
        {"post", true, 405, "only POST and OPTIONS are allowed"},
        {"POST", false, 500, "failed to acquire webview reference"},
    };
    for (const auto& c : cases) {
        auto outcome =
            run(bridge, c.method, "ipc://localhost/x", complete_headers(), "{}", c.alive);
        // Guards the index below and also rules out a double answer.
        ASSERT_EQ(outcome.responses.size(), 1U) << c.method;
        EXPECT_EQ(outcome.responses[0].status, c.status) << c.method;
        EXPECT_EQ(outcome.responses[0].body, c.body) << c.method;
        expect_cors(outcome.responses[0]);
        EXPECT_EQ(outcome.body_reads, 0) << c.method;
    }
}

// The refusal counts as a command failure, so the status is 200 and the message arrives as a
// quoted JSON string. It names the decoded command, with %3A and %7C turned into : and |. The
// empty body is no error, as it reads as an empty object.
TEST(SchemeRequest, RemotePageIsRefusedByTheAccessCheck) {
    Bridge bridge;
    auto outcome =
        run(bridge, "POST", "ipc://localhost/plugin%3Awindow%7Ctitle", complete_headers(), "");
    ASSERT_EQ(outcome.responses.size(), 1U);
    const auto& response = outcome.responses[0];
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.get("Corva-Response"), "error");
    EXPECT_EQ(response.body, "\"Command plugin:window|title not allowed by ACL\"");
    expect_cors(response);
}

TEST(SchemeRequest, ParseFailuresAnswer500WithTheMessage) {
    Bridge bridge;
    HeaderMap map = complete_headers();
    // A well-formed type passes the head parser, so this failure comes from reading the body.
    map.set("Content-Type", "text/plain");
    auto unsupported = run(bridge, "POST", "ipc://localhost/x", map, "hi");
    ASSERT_EQ(unsupported.responses.size(), 1U);
    EXPECT_EQ(unsupported.responses[0].status, 500);
    EXPECT_EQ(unsupported.responses[0].headers.get("content-type"), "text/plain");
    EXPECT_EQ(unsupported.responses[0].body, "content type text/plain is not implemented");

    auto broken = run(bridge, "POST", "ipc://localhost/x", complete_headers(), "{");
    ASSERT_EQ(broken.responses.size(), 1U);
    EXPECT_EQ(broken.responses[0].status, 500);
    EXPECT_TRUE(broken.responses[0].body.starts_with("parse error")) << broken.responses[0].body;
}

TEST(SchemeRequest, WrongKeyIsDroppedBeforeTheBodyIsRead) {
    Bridge bridge;
    HeaderMap map = complete_headers();
    map.set("Corva-Invoke-Key", "AAAAAAAAAAAAAAAAAAAA");
    // The body would fail to parse; a request without the key never gets that far.
    auto outcome = run(bridge, "POST", "ipc://localhost/plugin%3Awindow%7Ctitle", map, "{");
    // A drop sends no response at all; only the drop callback runs, and one report is made.
    EXPECT_TRUE(outcome.responses.empty());
    EXPECT_EQ(outcome.drops, 1);
    EXPECT_EQ(outcome.body_reads, 0);
    ASSERT_EQ(bridge.reported.size(), 1U);
    // The report names the command so that the drop can be traced, but must contain neither the
    // expected key nor the one that was sent.
    EXPECT_NE(bridge.reported[0].find("plugin:window|title"), std::string::npos);
    EXPECT_EQ(bridge.reported[0].find(test_invoke_key), std::string::npos);
    EXPECT_EQ(bridge.reported[0].find("AAAAAAAAAAAAAAAAAAAA"), std::string::npos);
}

// The body may come later (it is gathered away from the main thread): the
// request waits for it, answers once it is there, and a body that could not
// be read is answered with why.
TEST(SchemeRequest, ABodyThatComesLaterIsAnsweredWhenItComes) {
    Bridge bridge;
    for (const bool readable : {true, false}) {
        std::vector<SchemeResponse> responses;
        BodyReady pending;
        // Stores the continuation instead of calling it, so the test chooses when the body
        // arrives. By then handle_scheme_request has returned, so the continuation must own what
        // it still needs and not refer to that call's locals.
        SchemeRequest request{"POST", "ipc://localhost/plugin%3Awindow%7Ctitle", complete_headers(),
                              [&pending](BodyReady ready) { pending = std::move(ready); }};
        handle_scheme_request(
            bridge.intake, std::move(request), caller(),
            [&](SchemeResponse response) { responses.push_back(std::move(response)); }, [] {});
        // Nothing may be answered while the body is outstanding.
        EXPECT_TRUE(responses.empty());
        ASSERT_TRUE(pending);
        if (readable)
            pending(Bytes(""));
        else
            pending(Unexpected{"failed to read the request body: gone"});
        ASSERT_EQ(responses.size(), 1U);
        if (readable) {
            EXPECT_EQ(responses[0].status, 200);
            EXPECT_EQ(responses[0].body, "\"Command plugin:window|title not allowed by ACL\"");
        } else {
            EXPECT_EQ(responses[0].status, 500);
            EXPECT_EQ(responses[0].body, "failed to read the request body: gone");
        }
        expect_cors(responses[0]);
    }
}

// Joins the steps by hand: with no content type the body is taken as bytes, and bytes have no keys
// to look an argument up by, even though this text would parse as JSON with a label in it.
TEST(SchemeRequest, BytesWithoutContentTypeFailArgumentLookup) {
    HeaderMap map = complete_headers();
    HeaderMap without;
    for (const auto& [n, v] : map) {
        if (n != "Content-Type") without.add(n, v);
    }
    const auto head = parse_scheme_head("ipc://localhost/x", without);
    ASSERT_TRUE(head);
    auto body = parse_scheme_body(head->content_type, "{\"label\":\"main\"}");
    ASSERT_TRUE(body);
    Replies replies;
    const CommandCall call{
        caller(), "get_by_label", std::move(*body), {}, {}, ReplyHandle(replies.route())};
    auto label = argument(call, "label");
    ASSERT_FALSE(label);
    EXPECT_EQ(label.error(),
              "invalid args `label` for command `get_by_label`: command get_by_label expected a "
              "value for key label but the IPC call used a bytes payload");
}

// Oversized or malformed requests must end in the same ordinary answers as small ones, with no
// crash and no missing response.
TEST(SchemeRequest, HostileInputEndsInTheSystemsAnswers) {
    Bridge bridge;
    // 64 shifted left by 20 is 67,108,864 bytes, or 64 MiB.
    constexpr std::size_t big = 64U << 20;
    const auto refused_body = [](const Outcome& outcome) {
        return outcome.responses.size() == 1 ? outcome.responses[0].body : std::string("<none>");
    };

    HeaderMap bytes = complete_headers();
    bytes.set("Content-Type", "application/octet-stream");
    EXPECT_EQ(refused_body(run(bridge, "POST", "ipc://localhost/plugin%3Awindow%7Ctitle", bytes,
                               std::string(big, '\xff'))),
              "\"Command plugin:window|title not allowed by ACL\"");

    EXPECT_EQ(refused_body(run(bridge, "POST", "ipc://localhost/plugin%3Awindow%7Ctitle",
                               complete_headers(), "\"" + std::string(big, 'a') + "\"")),
              "\"Command plugin:window|title not allowed by ACL\"");

    // FF and FE are each replaced by their own U+FFFD. The decoded name still begins with plugin:
    // and so meets the access check.
    EXPECT_EQ(refused_body(run(bridge, "POST", "ipc://localhost/plugin%3A%FF%FE%7Cx",
                               complete_headers(), "{}")),
              "\"Command plugin:\xEF\xBF\xBD\xEF\xBF\xBD|x not allowed by ACL\"");
    // C0 80 is an overlong form of the zero character, which UTF-8 forbids, so both bytes are
    // replaced and no zero byte reaches the name. Without the plugin: prefix the answer is "not
    // found".
    EXPECT_EQ(refused_body(run(bridge, "POST", "ipc://localhost/%C0%80", complete_headers(), "{}")),
              "\"Command \xEF\xBF\xBD\xEF\xBF\xBD not found\"");

    HeaderMap bad_origin = complete_headers();
    // The byte C3 lies above 0x7E, so the value is refused as text before it is looked at as a
    // URL.
    bad_origin.set("Origin", "https://\xc3\x28.example");
    EXPECT_EQ(refused_body(run(bridge, "POST", "ipc://localhost/x", bad_origin)),
              "Origin header value must be a string");
}

}  // namespace
}  // namespace morvik::bridge
