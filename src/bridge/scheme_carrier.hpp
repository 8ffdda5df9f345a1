#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/call.hpp"
#include "bridge/intake.hpp"
#include "bridge/scheme_response.hpp"

namespace morvik::bridge {

// Takes a request's body, or why it could not be read; called once.
using BodyReady = std::function<void(Expected<Bytes>)>;

// One request on the ipc scheme as WebKit hands it over. The body is asked
// for through `read_body`, and only once the request has shown the right
// invoke key; it may be handed to the BodyReady at once or later (a large
// body is read without holding the caller up), and the request goes on then.
struct SchemeRequest {
    std::string method;
    std::string uri;
    HeaderMap headers;
    std::function<void(BodyReady)> read_body;
};

// Everything of the request but its body, parsed in order.
struct SchemeRequestHead {
    std::string key;
    std::string content_type;  // the parsed MIME type, serialised: "application/json;charset=utf-8"
    std::string invoke_key;
    Url origin;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
};

Expected<SchemeRequestHead> parse_scheme_head(std::string_view uri, const HeaderMap& headers);
// `content_type` as the head holds it; its essence chooses how the body is read.
Expected<CallBody> parse_scheme_body(std::string_view content_type, Bytes body);

// Responses of the table, each with the two CORS headers.
SchemeResponse scheme_reply_response(const Reply& reply);
SchemeResponse scheme_error_response(int status, std::string_view text);
SchemeResponse scheme_preflight_response();

// Full handling of one ipc request. `caller` is nullopt when the issuing web
// view is gone. `respond` may run on any thread (the shell marshals it to the
// GUI thread); `drop` finishes a request that gets no response (wrong key).
void handle_scheme_request(Intake& intake, SchemeRequest request, std::optional<Caller> caller,
                           std::function<void(SchemeResponse)> respond, std::function<void()> drop);

}  // namespace morvik::bridge
