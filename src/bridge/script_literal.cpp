/*
 * Wraps JSON text as a JavaScript expression in two passes: one counts the exact output size, the
 * other reserves that much and copies the text byte by byte with its escapes. Both passes must
 * agree on which bytes need an escape.
 */
#include "bridge/script_literal.hpp"

namespace morvik::bridge {
namespace {

constexpr std::string_view prefix = "JSON.parse('";
constexpr std::string_view suffix = "')";

constexpr bool needs_escape(char c) noexcept {
    return c == '\\' || c == '\'' || c == '\n' || c == '\r';
}

}  // namespace

std::size_t json_parse_expression_size(std::string_view json_text) noexcept {
    std::size_t size = prefix.size() + json_text.size() + suffix.size();
    // Each escaped byte becomes two, hence one extra: a'b takes 12 + 3 + 2 + 1 = 18 bytes.
    for (char c : json_text) size += needs_escape(c) ? 1U : 0U;
    return size;
}

void append_json_parse_expression(std::string& out, std::string_view json_text) {
    out.reserve(out.size() + json_parse_expression_size(json_text));
    out.append(prefix);
    for (char c : json_text) {
        switch (c) {
            case '\\':
            case '\'':
                out.push_back('\\');
                out.push_back(c);
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            default:
                out.push_back(c);
        }
    }
    out.append(suffix);
}

std::string json_parse_expression(std::string_view json_text) {
    std::string out;
    append_json_parse_expression(out, json_text);
    return out;
}

}  // namespace morvik::bridge
