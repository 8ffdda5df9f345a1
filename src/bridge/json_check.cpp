/*
 * Tests text by running nlohmann's SAX parser over it with a handler that stores no values, so
 * even a large text is checked without building a JSON tree. The handler keeps just the reader's
 * message, which becomes the error returned.
 */
#include "bridge/json_check.hpp"

#include <cstddef>
#include <optional>
#include <utility>

#include "bridge/call.hpp"

namespace morvik::bridge {
namespace {

using Json = nlohmann::json;

// Accepts any event; only keeps the lexer's or parser's message.
struct JsonChecker {
    std::optional<std::string> error;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_object() { return true; }
    bool end_array() { return true; }
    bool key(std::string&) { return true; }
    // Also receives numbers too large for a double, such as 1e999, hence the base exception type.
    // Returning false makes sax_parse report failure.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = json_error_message(e);
        return false;
    }
};

}  // namespace

Expected<void> check_json(std::string_view text) {
    JsonChecker checker;
    if (Json::sax_parse(text.begin(), text.end(), &checker)) return {};
    // The fixed text covers a failure that left no message.
    return Unexpected{checker.error ? std::move(*checker.error) : std::string("invalid JSON")};
}

}  // namespace morvik::bridge
