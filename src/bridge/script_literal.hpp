#pragma once

#include <string>
#include <string_view>

namespace morvik::bridge {

// JSON.parse('<json text>'): the text as a single-quoted JavaScript literal,
// with every backslash and quote escaped. Line breaks (whitespace between JSON
// tokens) become \n and \r, since a raw one would end the literal.
std::string json_parse_expression(std::string_view json_text);
void append_json_parse_expression(std::string& out, std::string_view json_text);

// How many bytes append_json_parse_expression adds for `json_text`.
std::size_t json_parse_expression_size(std::string_view json_text) noexcept;

}  // namespace morvik::bridge
