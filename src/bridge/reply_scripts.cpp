/*
 * Builds the JavaScript text that hands native results to the page, as calls to the runCallback
 * function of its internals object. Values reach a script as JSON text or as arrays of byte
 * numbers, and one shared step picks between plain code and JSON.parse for most of them. Nothing
 * is evaluated here; each function just returns a string.
 */
#include "bridge/reply_scripts.hpp"

#include <utility>

#include "acl/dispatch.hpp"
#include "bridge/json_check.hpp"
#include "bridge/script_literal.hpp"
#include "common/page_names.hpp"

namespace morvik::bridge {
namespace {

using Json = nlohmann::json;

// Inclusive: an object of 10240 bytes is still written as code, one of 10241 goes through
// JSON.parse.
constexpr std::size_t inline_json_limit = 10240;
// From this length on, a JSON.parse('...') literal is not used.
constexpr std::size_t literal_limit = 1073741822;  // 2^30 - 2

// "window.__CORVA_INTERNALS__.": the start of every call into the page's bridge.
void append_internals(std::string& out) {
    out.append("window.").append(page_names::internals_global).push_back('.');
}

// "window.__CORVA_INTERNALS__.runCallback(ID, "
void append_run_callback(std::string& out, std::uint32_t id) {
    append_internals(out);
    out.append("runCallback(").append(std::to_string(id)).append(", ");
}

void append_byte_array(std::string& out, std::string_view bytes) {
    out.push_back('[');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out.push_back(',');
        // Without the cast, byte 0xFF would come out as -1 where char is signed.
        out.append(std::to_string(static_cast<unsigned char>(bytes[i])));
    }
    out.push_back(']');
}

std::string byte_array(std::string_view bytes) {
    std::string out;
    // A byte takes at most three digits and a comma, plus the two brackets: bytes 0 and 255
    // reserve 10 and give "[0,255]".
    out.reserve(bytes.size() * 4 + 2);
    append_byte_array(out, bytes);
    return out;
}

// The value as a script expression. Large objects and arrays go in as a string
// literal for JSON.parse, which JavaScript engines read faster than the same
// text as code.
void append_expression(std::string& out, std::string_view json) {
    // The size test comes first, so front() is never called on empty text. A long string or number
    // stays code, as does text with leading whitespace.
    if (json.size() <= inline_json_limit || (json.front() != '{' && json.front() != '[')) {
        out.append(json);
        return;
    }
    // From 2^30 - 2 bytes on, a string literal is too long for the engine.
    if (json_parse_expression_size(json) >= literal_limit) {
        out.append(json);
        return;
    }
    append_json_parse_expression(out, json);
}

std::string run_callback_script(std::uint32_t id, std::string_view expression_prefix,
                                std::string_view expression, std::string_view expression_suffix) {
    std::string script;
    // 64 leaves room for the call's fixed text and an id of up to ten digits.
    script.reserve(64 + expression_prefix.size() + expression.size() + expression_suffix.size());
    append_run_callback(script, id);
    script.append(expression_prefix).append(expression).append(expression_suffix).push_back(')');
    return script;
}

}  // namespace

Expected<std::string> callback_script(std::uint32_t id, std::string_view json_value) {
    // The value becomes part of a script, so text that is not exactly one JSON value must be
    // refused before it is spliced in.
    if (auto valid = check_json(json_value); !valid) return Unexpected{std::move(valid).error()};
    return trusted_callback_script(id, json_value);
}

// Does no check: the caller must pass valid JSON. Id 7 with [1,2] ends in "runCallback(7, [1,2])".
std::string trusted_callback_script(std::uint32_t id, std::string_view json) {
    std::string script;
    append_run_callback(script, id);
    append_expression(script, json);
    script.push_back(')');
    return script;
}

std::string error_script(std::uint32_t error, std::string_view message) {
    // Dumping the message as a JSON string adds the quotes and escapes, so its content cannot end
    // the literal early.
    return trusted_callback_script(error, dump_json(Json(std::string(message))));
}

std::string byte_array_callback_script(std::uint32_t id, std::string_view bytes) {
    return trusted_callback_script(id, byte_array(bytes));
}

std::string array_buffer_callback_script(std::uint32_t id, std::string_view bytes) {
    // The array is always written as code here, whatever its length, because this path bypasses
    // append_expression.
    return run_callback_script(id, "new Uint8Array(", byte_array(bytes), ").buffer");
}

std::string channel_fetch_script(std::uint32_t channel_id, std::uint32_t callback) {
    std::string script;
    append_internals(script);
    script.append("invoke('")
        .append(acl::channel_fetch_key)
        .append("', null, { headers: { '")
        .append(page_names::channel_id_header)
        .append("': '")
        .append(std::to_string(channel_id))
        .append("' } }).then((value) => { ");
    append_run_callback(script, callback);
    // A failed fetch is only logged; the callback does not run.
    script.append("value); }, (error) => { console.error(error); })");
    return script;
}

std::string console_error_script(std::string_view message) {
    return "console.error(" + dump_json(Json(std::string(message))) + ")";
}

}  // namespace morvik::bridge
