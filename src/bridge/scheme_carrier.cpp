/*
 * Turns a page's fetch on the ipc scheme into a CallRequest for the Intake, and the Reply back
 * into an HTTP-style response. handle_scheme_request drives it: method, caller, head and invoke
 * key are checked in that order, then the body is obtained and parsed, and the call goes to
 * intake.handle. The parsers report failures as Expected text, which the driver sends back with
 * status 500. Response builders share add_cors_headers, so that page scripts can read errors as
 * well as results.
 */
#include "bridge/scheme_carrier.hpp"

#include <algorithm>
#include <utility>

#include "bridge/header_number.hpp"
#include "bridge/mime.hpp"
#include "common/page_names.hpp"

namespace morvik::bridge {
namespace {

constexpr std::string_view octet_stream = "application/octet-stream";
constexpr std::string_view application_json = "application/json";

// Tab or 0x20-0x7E: what an HTTP header value must hold to be read as text.
bool is_visible_ascii(std::string_view value) noexcept {
    // A byte of 0x80 or above fails whether char is signed (it is negative, below 0x20) or
    // unsigned (it exceeds 0x7E). An empty value passes.
    return std::all_of(value.begin(), value.end(),
                       [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

// The path of the request URI. WebKit hands over URIs that its URL parser has
// already serialised, so the path is the text between the authority and the
// query or fragment; reading it as text costs no second parse and cannot fail.
std::string_view uri_path(std::string_view uri) noexcept {
    const auto colon = uri.find(':');
    if (colon != std::string_view::npos) uri.remove_prefix(colon + 1);
    if (uri.starts_with("//")) {
        uri.remove_prefix(2);
        const auto path = uri.find_first_of("/?#");
        // With no delimiter after the authority the whole rest is host, so the path comes out
        // empty.
        uri.remove_prefix(path == std::string_view::npos ? uri.size() : path);
    }
    return uri.substr(0, uri.find_first_of("?#"));
}

// The query is cut off before decoding, so an escaped "%3F" in the command does not end the path.
// An empty path gives an empty key, not an error.
std::string command_key(std::string_view uri) {
    std::string_view path = uri_path(uri);
    if (!path.empty()) path.remove_prefix(1);
    return percent_decode_lossy(path);
}

// One header's name with the error text for each stage of reading it: absent, not readable as
// text, not a decimal number.
struct HeaderMessages {
    std::string_view name;
    std::string_view missing;
    std::string_view not_text;
    std::string_view not_numeric;
};

constexpr HeaderMessages callback_header{page_names::callback_header,
                                         "missing Corva-Callback header",
                                         "Corva callback header value must be a string",
                                         "Corva callback header value must be a numeric string"};
constexpr HeaderMessages error_header{page_names::error_header, "missing Corva-Error header",
                                      "Corva error header value must be a string",
                                      "Corva error header value must be a numeric string"};

// The result is a view, so it must be used or copied while the headers it came from are still in
// place.
Expected<std::string_view> text_header(const HeaderMap& headers, std::string_view name,
                                       std::string_view missing, std::string_view not_text) {
    const auto value = headers.get(name);
    if (!value) return Unexpected{std::string(missing)};
    if (!is_visible_ascii(*value)) return Unexpected{std::string(not_text)};
    return *value;
}

Expected<std::uint32_t> callback_id(const HeaderMap& headers, const HeaderMessages& messages) {
    auto text = text_header(headers, messages.name, messages.missing, messages.not_text);
    if (!text) return Unexpected{std::move(text).error()};
    const auto id = parse_decimal_u32(*text);
    if (!id) return Unexpected{std::string(messages.not_numeric)};
    return *id;
}

void add_cors_headers(SchemeResponse& response) {
    response.headers.add("access-control-allow-origin", "*");
    // Without this header a cross-origin script could not read the response header that tells "ok"
    // from "error".
    response.headers.add("access-control-expose-headers", page_names::response_header);
}

SchemeResponse reply_response(std::string_view content_type, std::string_view corva_response,
                              Bytes body) {
    SchemeResponse response;
    response.status = 200;
    response.headers.add("content-type", std::string(content_type));
    response.headers.add(page_names::response_header, std::string(corva_response));
    response.body = std::move(body);
    add_cors_headers(response);
    return response;
}

// Takes the reply over, so a large body is moved, not copied.
SchemeResponse scheme_reply_response_from(Reply reply) {
    if (auto* json = std::get_if<JsonSuccess>(&reply)) {
        return reply_response(application_json, "ok", std::move(json->json_text));
    }
    if (auto* bytes = std::get_if<BytesSuccess>(&reply)) {
        return reply_response(octet_stream, "ok", std::move(bytes->bytes));
    }
    // Failure is the alternative left after the two tests above. A failed call still has status
    // 200; the "error" header value marks it, and the body is the failure value as JSON.
    return reply_response(application_json, "error", dump_json(std::get<Failure>(reply).value));
}

}  // namespace

Expected<SchemeRequestHead> parse_scheme_head(std::string_view uri, const HeaderMap& headers) {
    std::string key = command_key(uri);

    // A missing or non-ASCII Content-Type leaves this default, so the body is taken as raw bytes.
    // A readable value that does not parse refuses the request instead.
    std::string content_type(octet_stream);
    if (const auto value = headers.get("Content-Type"); value && is_visible_ascii(*value)) {
        const auto mime = parse_mime_type(*value);
        if (!mime) return Unexpected{"unknown content type"};
        content_type = mime->serialize();
    }

    // The first check to fail decides the message, so moving these blocks changes which error a
    // request with several faults gets.
    auto invoke_key =
        text_header(headers, page_names::invoke_key_header, "missing Corva-Invoke-Key header",
                    "Corva invoke key header value must be a string");
    if (!invoke_key) return Unexpected{std::move(invoke_key).error()};

    auto origin_text = text_header(headers, "Origin", "missing Origin header",
                                   "Origin header value must be a string");
    if (!origin_text) return Unexpected{std::move(origin_text).error()};
    auto origin = Url::parse(*origin_text);
    if (!origin) return Unexpected{"Origin header is not a valid URL"};

    auto callback = callback_id(headers, callback_header);
    if (!callback) return Unexpected{std::move(callback).error()};
    auto error = callback_id(headers, error_header);
    if (!error) return Unexpected{std::move(error).error()};

    return SchemeRequestHead{std::move(key),
                             std::move(content_type),
                             std::string(*invoke_key),
                             std::move(*origin),
                             *callback,
                             *error};
}

Expected<CallBody> parse_scheme_body(std::string_view content_type, Bytes body) {
    // Parameters do not affect the choice: "application/json;charset=utf-8" gives
    // "application/json". Without a ';', find returns npos and substr keeps the whole text.
    const std::string_view essence = content_type.substr(0, content_type.find(';'));
    if (essence == octet_stream) return CallBody(std::in_place_index<1>, std::move(body));
    if (essence == application_json) {
        // Empty text is not valid JSON and would throw below, so a call without a body counts as
        // one with no arguments, {}.
        if (body.empty()) return CallBody(std::in_place_index<0>, nlohmann::json::object());
        try {
            return CallBody(std::in_place_index<0>, nlohmann::json::parse(body));
        } catch (const nlohmann::json::exception& e) {
            return Unexpected{json_error_message(e)};
        }
    }
    std::string message = "content type ";
    message.append(content_type).append(" is not implemented");
    return Unexpected{std::move(message)};
}

// The caller keeps its reply, so this copies it first; handle_scheme_request owns its reply and
// moves it instead.
SchemeResponse scheme_reply_response(const Reply& reply) {
    return scheme_reply_response_from(Reply(reply));
}

SchemeResponse scheme_error_response(int status, std::string_view text) {
    SchemeResponse response;
    response.status = status;
    response.headers.add("content-type", "text/plain");
    response.body = text;
    add_cors_headers(response);
    return response;
}

SchemeResponse scheme_preflight_response() {
    SchemeResponse response;
    response.status = 200;
    // The call's own headers, such as Corva-Callback, make a cross-origin fetch ask first; this
    // lets them through.
    response.headers.add("access-control-allow-headers", "*");
    add_cors_headers(response);
    return response;
}

void handle_scheme_request(Intake& intake, SchemeRequest request, std::optional<Caller> caller,
                           std::function<void(SchemeResponse)> respond,
                           std::function<void()> drop) {
    // A preflight carries none of the call's headers, so it has to be answered before the caller,
    // head and key checks.
    if (request.method == "OPTIONS") return respond(scheme_preflight_response());
    if (request.method != "POST") {
        return respond(scheme_error_response(405, "only POST and OPTIONS are allowed"));
    }
    if (!caller) return respond(scheme_error_response(500, "failed to acquire webview reference"));

    auto head = parse_scheme_head(request.uri, request.headers);
    if (!head) return respond(scheme_error_response(500, head.error()));

    // The body is read only once the request has shown the process's key: a
    // page without the key cannot make the web view hand its body over, and a
    // dropped request is finished at once instead of being left open.
    if (!intake.check_invoke_key(head->invoke_key, head->key)) return drop();

    // The body may arrive after this function has returned, so the continuation owns everything it
    // needs except intake, which is held by reference and must outlive the read. It moves its
    // captures out when it runs, so it can run only once.
    auto carry_on = [&intake, parsed = std::move(*head), headers = std::move(request.headers),
                     who = std::move(*caller),
                     respond = std::move(respond)](Expected<Bytes> raw_body) mutable {
        if (!raw_body) return respond(scheme_error_response(500, raw_body.error()));
        auto body = parse_scheme_body(parsed.content_type, std::move(*raw_body));
        if (!body) return respond(scheme_error_response(500, body.error()));

        CallRequest call{std::move(parsed.key),       parsed.callback,  parsed.error,
                         std::move(parsed.origin),    std::move(*body), std::move(headers),
                         std::move(parsed.invoke_key)};
        // The responder moves into the reply callback here, after the last error return that needs
        // it.
        intake.handle(std::move(call), std::move(who), [respond = std::move(respond)](Reply reply) {
            respond(scheme_reply_response_from(std::move(reply)));
        });
    };
    // With no reader the body counts as empty: {} for JSON, zero bytes for an octet stream.
    if (!request.read_body) return carry_on(Bytes{});
    request.read_body(std::move(carry_on));
}

}  // namespace morvik::bridge
