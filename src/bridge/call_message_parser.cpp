/*
 * Turns the JSON text of one posted call into a CallMessage in a single pass, without building a
 * tree of the whole text. nlohmann's parser sends events to MessageReader, whose mode says which
 * part of the message is open and so what the next key, scalar or container means. A payload that
 * is an object or array is assembled by ValueBuilder, while the other wanted fields go straight
 * into the message. A handler that returns false stops the parse, and the errors found by the
 * handlers get their line and column from how far TrackingIterator has read.
 */
#include "bridge/call_message_parser.hpp"

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "common/page_names.hpp"

namespace morvik::bridge {
namespace {

using Json = nlohmann::json;

// Walks the text for nlohmann's lexer and remembers how far it has read, so
// that an error found while handling an event can name its line and column.
class TrackingIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator() = default;
    // Copies share `reach`, so the reader sees an advance made by whichever copy the parser holds.
    // It may be null, as for the end iterator, which has no progress to report.
    TrackingIterator(const char* at, const char** reach) : at_(at), reach_(reach) {}

    reference operator*() const noexcept { return *at_; }
    TrackingIterator& operator++() noexcept {
        ++at_;
        if (reach_ != nullptr) *reach_ = at_;
        return *this;
    }
    TrackingIterator operator++(int) noexcept {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    // Position alone is compared, so the end iterator matches although its reach_ is null.
    friend bool operator==(const TrackingIterator& a, const TrackingIterator& b) noexcept {
        return a.at_ == b.at_;
    }

  private:
    const char* at_ = nullptr;
    const char** reach_ = nullptr;
};

// Builds a JSON value from parser events with its own stack, so that depth
// costs heap, not call stack.
class ValueBuilder {
  public:
    void scalar(Json value) { place(std::move(value)); }
    // place returns the address of the new container inside the tree, which makes it the parent of
    // what follows until end pops it.
    void start(bool object) { open_.push_back(place(object ? Json::object() : Json::array())); }
    void end() { open_.pop_back(); }
    void key(std::string key) { key_ = std::move(key); }
    bool complete() const noexcept { return open_.empty(); }
    Json take() { return std::move(root_); }

  private:
    Json* place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            // push_back may move earlier elements, but an open child is the last element and its
            // parent gets no other until that child closes. The pointers in open_ therefore stay
            // valid.
            return &parent.back();
        }
        // A key given twice keeps its last value.
        Json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }

    Json root_;
    // The path from the root to the innermost open container. The first pointer is to root_
    // itself, so root_ must not be taken before the path is empty.
    std::vector<Json*> open_;
    std::string key_;
};

// How an error names a value of the wrong type: its kind, and its text for scalars.
std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case Json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case Json::value_t::string:
            // The dump brings its own quotes and escapes, so this case adds no backticks.
            return "string " + dump_json(value);
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

// Reads a call message from parser events. Only the fields of the message and
// of its options are looked at; the payload is built whole, and any other
// field is skipped without being kept.
class MessageReader {
  public:
    explicit MessageReader(std::string_view text) : text_(text), reach_(text.data()) {}

    Expected<CallMessage> read() {
        const char* begin = text_.data();
        const bool parsed = Json::sax_parse(TrackingIterator(begin, &reach_),
                                            TrackingIterator(begin + text_.size(), nullptr), this);
        // An error stored by a handler is passed on as it is; the fixed text covers a parse that
        // stopped without one.
        if (!parsed || error_) {
            return Unexpected{error_ ? std::move(*error_) : std::string("invalid call message")};
        }
        return std::move(message_);
    }

    // nlohmann's SAX interface.
    bool null() { return value(Json(nullptr), false); }
    bool boolean(bool v) { return value(Json(v), false); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v), true); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v), true); }
    bool number_float(Json::number_float_t v, const std::string&) { return value(Json(v), true); }
    bool string(std::string& v) { return value(Json(std::move(v)), false); }
    bool binary(Json::binary_t&) { return fail("invalid type: byte array", false); }
    bool start_object(std::size_t) { return start(true); }
    bool start_array(std::size_t) { return start(false); }
    bool end_object() { return end(); }
    bool end_array() { return end(); }
    bool key(std::string& k) { return on_key(std::move(k)); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // The library's own message is used, so fail's position suffix is not added here.
        error_ = json_error_message(e);
        return false;
    }

  private:
    // payload and skip cover a whole subtree, however deep, and then go back to back_. The other
    // modes each stand for one level of the message.
    enum class Mode { root, message, payload, skip, options, headers, done };
    // The order must match field_names, since on_key casts an index into that array to a Field.
    // field_count sizes the arrays, and unknown lies beyond it, so it must not be used to index
    // seen_.
    enum Field { cmd, callback, error, payload, options, invoke_key, field_count, unknown };
    enum class OptionField { headers, blocked, unknown };

    static constexpr std::array<std::string_view, field_count> field_names{
        "cmd", "callback", "error", "payload", "options", page_names::invoke_key_field};

    // "MESSAGE at line L column C", for the position the lexer has reached.
    // A number is only known to end once the next byte has been read.
    bool fail(std::string message, bool after_number) {
        std::size_t pos = static_cast<std::size_t>(reach_ - text_.data());
        if (after_number && pos > 0 &&
            std::string_view("0123456789.eE+-").find(text_[pos - 1]) == std::string_view::npos) {
            --pos;
        }
        const std::string_view before = text_.substr(0, pos);
        std::size_t line = 1;
        for (char c : before) line += c == '\n' ? 1 : 0;
        const auto newline = before.rfind('\n');
        // Columns count bytes since the last newline, not characters.
        const std::size_t column = newline == std::string_view::npos ? pos : pos - newline - 1;
        message.append(" at line ")
            .append(std::to_string(line))
            .append(" column ")
            .append(std::to_string(column));
        error_ = std::move(message);
        return false;
    }

    bool invalid_type(const Json& got, std::string_view expected, bool after_number) {
        std::string message = "invalid type: ";
        message.append(describe(got)).append(", expected ").append(expected);
        return fail(std::move(message), after_number);
    }

    bool invalid_container(bool object, std::string_view expected) {
        // An empty container will do, since describe names just its kind: `[` for callback gives
        // "invalid type: sequence, expected u32".
        return invalid_type(object ? Json::object() : Json::array(), expected, false);
    }

    bool read_u32(const Json& v, std::uint32_t& out) {
        // 4294967295 passes. 4294967296 falls through to the integer branch and is refused as an
        // invalid value, while 1.0 is a float and is refused as an invalid type.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFF'FFFFULL) {
            out = static_cast<std::uint32_t>(v.get<std::uint64_t>());
            return true;
        }
        if (v.is_number_integer()) {
            if (v.get<std::int64_t>() == 0) {  // "-0"
                out = 0;
                return true;
            }
            return fail("invalid value: integer `" + v.dump() + "`, expected u32", true);
        }
        return invalid_type(v, "u32", v.is_number());
    }

    // Handles a scalar according to the open part of the message. `number` serves only to place an
    // error correctly, because the lexer may have read one byte too far.
    bool value(Json v, bool number) {
        switch (mode_) {
            case Mode::root:
            case Mode::done:
                return invalid_type(v, "a call message object", number);
            case Mode::message:
                return message_field(std::move(v), number);
            case Mode::payload:
                payload_.scalar(std::move(v));
                return true;
            case Mode::skip:
                return true;
            case Mode::options:
                // null headers are no headers, as on the scheme carrier.
                if (option_field_ == OptionField::headers)
                    return v.is_null() ? true : invalid_type(v, "a map", number);
                if (option_field_ == OptionField::blocked) {
                    if (!v.is_boolean()) return invalid_type(v, "a boolean", number);
                    message_.custom_protocol_ipc_blocked = v.get<bool>();
                }
                return true;
            case Mode::headers:
                if (!v.is_string()) return invalid_type(v, "a string", number);
                // A later header replaces an earlier one whose name differs only in ASCII case:
                // `{"A":"1","a":"2"}` leaves a: 2. The name can be moved out because on_key fills
                // it again before the next value.
                message_.headers.set(std::move(header_name_), v.get<std::string>());
                return true;
        }
        return true;
    }

    bool message_field(Json v, bool number) {
        switch (field_) {
            case cmd:
            case invoke_key:
                if (!v.is_string()) return invalid_type(v, "a string", number);
                (field_ == cmd ? message_.cmd : message_.invoke_key) =
                    std::move(v.get_ref<std::string&>());
                return true;
            case callback:
                return read_u32(v, message_.callback);
            case error:
                return read_u32(v, message_.error);
            case payload:
                // A scalar payload is complete at once and bypasses payload_; objects and arrays
                // come in through start.
                message_.payload = std::move(v);
                return true;
            case options:
                // null stands for no options at all.
                return v.is_null() ? true : invalid_type(v, "an options object", number);
            default:
                return true;
        }
    }

    // A container opens. `depth_` counts the open ones.
    bool start(bool object) {
        // Counted before the mode is looked at, so that enter records the depth of the container
        // just opened.
        ++depth_;
        switch (mode_) {
            case Mode::root:
                if (!object) return invalid_container(object, "a call message object");
                mode_ = Mode::message;
                return true;
            case Mode::done:
                return invalid_container(object, "a call message object");
            case Mode::message:
                switch (field_) {
                    case payload:
                        // The builder must get the opening event too, as this container is the
                        // payload's root.
                        payload_.start(object);
                        return enter(Mode::payload, Mode::message);
                    case options:
                        if (!object) return invalid_container(object, "an options object");
                        mode_ = Mode::options;
                        return true;
                    case cmd:
                    case invoke_key:
                        return invalid_container(object, "a string");
                    case callback:
                    case error:
                        return invalid_container(object, "u32");
                    default:
                        // Without skip mode, keys inside an unknown field's object would be taken
                        // for fields of the message.
                        return enter(Mode::skip, Mode::message);
                }
            case Mode::payload:
                payload_.start(object);
                return true;
            case Mode::skip:
                return true;
            case Mode::options:
                if (option_field_ == OptionField::headers) {
                    if (!object) return invalid_container(object, "a map");
                    mode_ = Mode::headers;
                    return true;
                }
                if (option_field_ == OptionField::blocked) {
                    return invalid_container(object, "a boolean");
                }
                // The way back is options here, so the keys after the skipped value are read as
                // options again.
                return enter(Mode::skip, Mode::options);
            case Mode::headers:
                return invalid_container(object, "a string");
        }
        return true;
    }

    // Hands the container just opened, with all it holds, to one mode; end restores `back` when
    // that same container closes.
    bool enter(Mode mode, Mode back) {
        mode_ = mode;
        back_ = back;
        subtree_depth_ = depth_;
        return true;
    }

    bool end() {
        // The depth of the closing container, taken before the decrement. With a payload of
        // `{"a":[1]}`, subtree_depth_ is 2: the array closes at 3 and leaves the mode alone, then
        // the object closes at 2 and the payload is handed over.
        const std::size_t closing = depth_--;
        switch (mode_) {
            case Mode::payload:
                payload_.end();
                if (closing == subtree_depth_) {
                    message_.payload = payload_.take();
                    mode_ = back_;
                }
                return true;
            case Mode::skip:
                if (closing == subtree_depth_) mode_ = back_;
                return true;
            case Mode::headers:
                mode_ = Mode::options;
                return true;
            case Mode::options:
                mode_ = Mode::message;
                field_ = unknown;
                return true;
            case Mode::message:
                mode_ = Mode::done;
                for (std::size_t f = 0; f < field_count; ++f) {
                    if (f == options || seen_[f]) continue;
                    return fail("missing field `" + std::string(field_names[f]) + "`", false);
                }
                return true;
            default:
                return true;
        }
    }

    bool on_key(std::string k) {
        switch (mode_) {
            case Mode::message: {
                field_ = unknown;
                for (std::size_t f = 0; f < field_count; ++f) {
                    if (k == field_names[f]) field_ = static_cast<Field>(f);
                }
                // Returns before seen_ is indexed, which unknown would overrun; unknown fields may
                // thus repeat.
                if (field_ == unknown) return true;
                if (seen_[field_]) return fail("duplicate field `" + k + "`", false);
                seen_[field_] = true;
                return true;
            }
            case Mode::payload:
                payload_.key(std::move(k));
                return true;
            case Mode::options: {
                // Remembered because the value arrives as a separate event that does not carry its
                // key.
                option_field_ = k == "headers"                    ? OptionField::headers
                                : k == "customProtocolIpcBlocked" ? OptionField::blocked
                                                                  : OptionField::unknown;
                if (option_field_ == OptionField::unknown) return true;
                bool& seen = option_field_ == OptionField::headers ? seen_headers_ : seen_blocked_;
                if (seen) return fail("duplicate field `" + k + "`", false);
                seen = true;
                return true;
            }
            case Mode::headers:
                header_name_ = std::move(k);
                return true;
            default:
                return true;
        }
    }

    std::string_view text_;
    // One past the last byte the lexer has taken, written through the iterators and read by fail.
    const char* reach_;
    std::optional<std::string> error_;
    Mode mode_ = Mode::root;
    Mode back_ = Mode::message;
    std::size_t depth_ = 0;
    // Depth of the container that began the current payload or skip subtree; it has meaning only
    // in those two modes.
    std::size_t subtree_depth_ = 0;
    // The message field whose value comes next. It stays at options while the options object is
    // being read.
    Field field_ = unknown;
    OptionField option_field_ = OptionField::unknown;
    std::array<bool, field_count> seen_{};
    bool seen_headers_ = false;
    bool seen_blocked_ = false;
    std::string header_name_;
    ValueBuilder payload_;
    CallMessage message_;
};

}  // namespace

// `text` needs to live only for the duration of this call, since the returned message owns its
// strings.
Expected<CallMessage> parse_call_message(std::string_view text) {
    return MessageReader(text).read();
}

}  // namespace morvik::bridge
