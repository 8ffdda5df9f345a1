/*
 * Carries one call posted as text by a page, and sends its answer back as a script evaluated in
 * the web view. handle_message parses the text, builds a reply route and gives both to the intake.
 * When the reply comes, the route chooses the form of the script: the content itself, or an
 * instruction to fetch a body put aside in the channel store. The route holds the store by
 * reference, so the store must outlive every route.
 */
#include "bridge/message_carrier.hpp"

#include <utility>
#include <variant>

#include "acl/dispatch.hpp"
#include "bridge/call_message_parser.hpp"
#include "bridge/reply_scripts.hpp"

namespace morvik::bridge {
namespace {

// Both limits are exclusive: JSON of 8191 bytes still goes into the script, while 8192 bytes go to
// the store.
constexpr std::size_t channel_json_limit = 8192;
constexpr std::size_t channel_bytes_limit = 1024;

// Evaluates the callback script for `id`, or the error callback with the
// reason when `json` is not a JSON value.
void evaluate_callback(const Evaluate& evaluate, std::uint32_t id, std::uint32_t error,
                       std::string_view json) {
    auto script = callback_script(id, json);
    evaluate(script ? std::move(*script) : error_script(error, script.error()));
}

// One reply sent on a reply channel for success callback `callback`.
void send_on_channel(const Evaluate& evaluate, ChannelStore& channels, std::uint32_t callback,
                     std::uint32_t error, ChannelStore::Body body) {
    if (auto* json = std::get_if<JsonSuccess>(&body);
        json && json->json_text.size() < channel_json_limit) {
        // The text goes into the script as code, so it has to be JSON.
        return evaluate_callback(evaluate, callback, error, json->json_text);
    }
    if (auto* bytes = std::get_if<BytesSuccess>(&body);
        bytes && bytes->bytes.size() < channel_bytes_limit) {
        return evaluate(array_buffer_callback_script(callback, bytes->bytes));
    }
    // Reached by JSON and bytes alike once they are at or over their limit. The store takes the
    // body and the script carries only its id.
    evaluate(channel_fetch_script(channels.put(std::move(body)), callback));
}

}  // namespace

ReplyRoute message_reply_route(std::string key, std::uint32_t callback, std::uint32_t error,
                               bool custom_protocol_ipc_blocked, Evaluate evaluate,
                               ChannelStore& channels) {
    // The fetch of a stored body is a call as well. If its own reply could be stored again, a
    // large body would send the page from one fetch to the next without ever arriving.
    const bool channel_use = key != acl::channel_fetch_key && !custom_protocol_ipc_blocked;
    return [channel_use, callback, error, evaluate = std::move(evaluate), &channels](Reply reply) {
        if (auto* json = std::get_if<JsonSuccess>(&reply)) {
            const std::string_view text = json->json_text;
            // Only text that opens with a brace or bracket can use the channel. A number, a string
            // or text with leading white space goes into the script whatever its length.
            if (channel_use && !text.empty() && (text.front() == '{' || text.front() == '[')) {
                return send_on_channel(evaluate, channels, callback, error, std::move(*json));
            }
            return evaluate_callback(evaluate, callback, error, text);
        }
        if (auto* bytes = std::get_if<BytesSuccess>(&reply)) {
            if (channel_use) {
                return send_on_channel(evaluate, channels, callback, error, std::move(*bytes));
            }
            return evaluate(byte_array_callback_script(callback, bytes->bytes));
        }
        // Only a Failure is left at this point; it goes to the error callback, not to the success
        // callback.
        evaluate(trusted_callback_script(error, dump_json(std::get<Failure>(reply).value)));
    };
}

void handle_message(Intake& intake, std::string_view text, std::optional<Url> page_url,
                    Caller caller, Evaluate evaluate, ChannelStore& channels) {
    auto message = parse_call_message(text);
    if (!message) {
        // A message that cannot be parsed yields no callback ids to answer to, so the reason can
        // only go to the page's console.
        evaluate(console_error_script(message.error()));
        return;
    }
    // This has to come before the request is built: the route gets a copy of the command, which
    // the request then moves away.
    auto route =
        message_reply_route(message->cmd, message->callback, message->error,
                            message->custom_protocol_ipc_blocked, std::move(evaluate), channels);
    if (!page_url) {
        // Without an address the call has no origin and cannot be decided. A
        // caller without the key still gets nothing.
        if (intake.check_invoke_key(message->invoke_key, message->cmd)) {
            ReplyHandle(std::move(route)).reject("the calling page has no valid address");
        }
        return;
    }
    CallRequest request{
        std::move(message->cmd),       message->callback,           message->error,
        std::move(*page_url),          std::move(message->payload), std::move(message->headers),
        std::move(message->invoke_key)};
    intake.handle(std::move(request), std::move(caller), std::move(route));
}

}  // namespace morvik::bridge
