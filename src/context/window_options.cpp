/*
 * Turns the JSON options of a window into a WindowConfig, or into an error text that says what was
 * wrong. Text input is parsed first, with a watch for repeated top-level names, and then takes the
 * same path as ready JSON: every key is looked up in the `fields` table, and the reader in its row
 * checks the value and stores it in the config. Readers return the error instead of throwing, and
 * the first failure ends the whole conversion. Options left out keep the defaults of WindowConfig.
 * The table also supplies the names that error texts and window_option_names list, so a new option
 * needs its row there.
 */
#include "context/window_options.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace morvik::context {
namespace {

using json = nlohmann::json;
// A reader's result: the value was taken, or why it was not.
using Failure = Expected<void>;

// The word used for a value in error texts. All three number kinds give the same word, so 1.5 and
// 300 are both called a number even where only a byte would do.
const char* kind_of(const json& value) noexcept {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "number";
        case json::value_t::string:
            return "string";
        case json::value_t::array:
            return "array";
        case json::value_t::object:
            return "object";
        case json::value_t::binary:
            return "binary value";
        case json::value_t::discarded:
            break;
    }
    return "discarded value";
}

// Adds the place to an error text, as in "invalid type: null, expected a boolean (field
// `center`)". The field is the key as the input spelled it, so an alias such as `min-width` is
// quoted back unchanged; members of nested objects come as a dotted path.
std::string in_field(std::string detail, std::string_view field) {
    detail += " (field `";
    detail += field;
    detail += "`)";
    return detail;
}

std::string wrong_type(const json& value, std::string_view expected, std::string_view field) {
    std::string detail = "invalid type: ";
    detail += kind_of(value);
    detail += ", expected ";
    detail += expected;
    return in_field(std::move(detail), field);
}

// For values that may take several shapes, where the error cannot tell which shape was meant. A
// number given as a background color yields "data did not match any variant of untagged enum Color
// (field `backgroundColor`)".
std::string no_variant(std::string_view type_name, std::string_view field) {
    std::string detail = "data did not match any variant of untagged enum ";
    detail += type_name;
    return in_field(std::move(detail), field);
}

std::string joined_names(std::span<const std::string_view> names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

// Carries no field suffix, because at the top level the key itself is the field. Readers of nested
// objects wrap the result in in_field to name the object the key was found in.
std::string unknown_field(std::string_view key, std::span<const std::string_view> accepted) {
    std::string message = "unknown field `";
    message += key;
    message += "`, expected one of ";
    message += joined_names(accepted);
    return message;
}

// An integer in [0, max]; floats never qualify.
std::optional<std::uint64_t> small_unsigned(const json& value, std::uint64_t max) {
    // The unsigned kind has to be tested first: is_number_integer is true for it as well. The
    // parser stores non-negative integers as unsigned; the signed branch serves negative ones and
    // JSON values built in code from signed integers.
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n <= max) return n;
    } else if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        // The sign is checked before the cast, which would turn -1 into 2^64 - 1.
        if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
    }
    return std::nullopt;
}

// 0 and 255 pass; 256, -1 and 1.0 give nullopt, the last because a float never counts as an
// integer here.
std::optional<std::uint8_t> byte_value(const json& value) {
    auto n = small_unsigned(value, 255);
    if (!n) return std::nullopt;
    return static_cast<std::uint8_t>(*n);
}

// ---------------------------------------------------------------------------
// Value readers shared by several fields.

Failure read_flag(bool& out, const json& value, std::string_view field) {
    // Nothing is converted: 0, 1 and "true" are refused, and `out` keeps its value on failure.
    if (!value.is_boolean()) return Unexpected{wrong_type(value, "a boolean", field)};
    out = value.get<bool>();
    return {};
}

// Takes integers and floats alike, so 800 and 800.0 give the same double. The range is not
// checked: a negative width passes this reader.
Failure read_number(double& out, const json& value, std::string_view field) {
    if (!value.is_number()) return Unexpected{wrong_type(value, "a number", field)};
    out = value.get<double>();
    return {};
}

Failure read_text(std::string& out, const json& value, std::string_view field) {
    if (!value.is_string()) return Unexpected{wrong_type(value, "a string", field)};
    out = value.get<std::string>();
    return {};
}

// Null stands for "left out" in every optional field.
template <class T, class Read>
Failure read_optional(std::optional<T>& out, const json& value, std::string_view field, Read read) {
    if (value.is_null()) {
        out.reset();
        return {};
    }
    // Reads into a fresh value and hands it over only on success. A reader that fails halfway
    // therefore leaves `out` as it was, and one that appends, like read_effects, starts from an
    // empty list. T must be default-constructible for this.
    T taken{};
    if (auto result = read(taken, value, field); !result) return result;
    out = std::move(taken);
    return {};
}

// Looks the string up in a table of names; the match is exact, including case. "Dark" for the
// theme gives "unknown variant `Dark`, expected one of `light`, `dark` (field `theme`)", with the
// names in the table's order.
template <class E, std::size_t N>
Failure read_enum(E& out, const json& value, std::string_view field,
                  const std::array<std::pair<std::string_view, E>, N>& names) {
    if (!value.is_string()) return Unexpected{wrong_type(value, "a string", field)};
    const auto& text = value.get_ref<const std::string&>();
    for (const auto& [name, member] : names) {
        if (text == name) {
            out = member;
            return {};
        }
    }
    std::array<std::string_view, N> accepted{};
    for (std::size_t i = 0; i < N; ++i) accepted[i] = names[i].first;
    std::string detail = "unknown variant `";
    detail += text;
    detail += "`, expected one of ";
    detail += joined_names(accepted);
    return Unexpected{in_field(std::move(detail), field)};
}

constexpr std::array<std::pair<std::string_view, Theme>, 2> theme_names{{
    {"light", Theme::light},
    {"dark", Theme::dark},
}};
constexpr std::array<std::pair<std::string_view, TitleBarStyle>, 3> title_bar_style_names{{
    {"visible", TitleBarStyle::visible},
    {"transparent", TitleBarStyle::transparent},
    {"overlay", TitleBarStyle::overlay},
}};
constexpr std::array<std::pair<std::string_view, BackgroundThrottling>, 3> throttling_names{{
    {"disabled", BackgroundThrottling::disabled},
    {"suspend", BackgroundThrottling::suspend},
    {"throttle", BackgroundThrottling::throttle},
}};
// `default` is a C++ keyword and cannot name an enumerator, hence the different member behind that
// string.
constexpr std::array<std::pair<std::string_view, ScrollBarStyle>, 2> scroll_bar_style_names{{
    {"default", ScrollBarStyle::standard},
    {"fluentOverlay", ScrollBarStyle::fluent_overlay},
}};
constexpr std::array<std::pair<std::string_view, WindowEffect>, 14> effect_names{{
    {"mica", WindowEffect::mica},
    {"micaDark", WindowEffect::mica_dark},
    {"micaLight", WindowEffect::mica_light},
    {"tabbed", WindowEffect::tabbed},
    {"tabbedDark", WindowEffect::tabbed_dark},
    {"tabbedLight", WindowEffect::tabbed_light},
    {"blur", WindowEffect::blur},
    {"acrylic", WindowEffect::acrylic},
    {"sidebar", WindowEffect::sidebar},
    {"popover", WindowEffect::popover},
    {"menu", WindowEffect::menu},
    {"titlebar", WindowEffect::titlebar},
    {"hudWindow", WindowEffect::hud_window},
    {"underWindowBackground", WindowEffect::under_window_background},
}};
constexpr std::array<std::pair<std::string_view, WindowEffectState>, 3> effect_state_names{{
    {"followsWindowActiveState", WindowEffectState::follows_window_active_state},
    {"active", WindowEffectState::active},
    {"inactive", WindowEffectState::inactive},
}};

// The value of a digit from 0 to 15, in either case: 'b' and 'B' both give 11. Anything else is
// -1, which callers must rule out before combining digits into a byte.
int hex_digit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects `text` to begin with '#', which read_color has checked; on an empty text substr(1) would
// throw. A lone "#" leaves no digits and fails the length test.
Failure read_hex_color(Color& out, std::string_view text, std::string_view field) {
    std::string_view digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) {
        return Unexpected{
            "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, "
            "or #ffffffff"};
    }
    // The length test above keeps the index within these eight slots, so it has to stay ahead of
    // the loop.
    std::array<int, 8> nibbles{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        nibbles[i] = hex_digit(digits[i]);
        if (nibbles[i] < 0) {
            std::string detail = "invalid hex digit in color `";
            detail += text;
            detail += '`';
            return Unexpected{in_field(std::move(detail), field)};
        }
    }
    // Two digits make one byte: "80" is 8 * 16 + 0 = 128. So "#ff8000" becomes 255, 128, 0 with
    // alpha 255, and "#ff800080" the same color with alpha 128. In the short form each digit
    // serves twice: "#abc" is 170, 187, 204.
    auto byte = [](int high, int low) { return static_cast<std::uint8_t>(high * 16 + low); };
    if (digits.size() == 3) {
        // #abc is #aabbcc.
        out = {byte(nibbles[0], nibbles[0]), byte(nibbles[1], nibbles[1]),
               byte(nibbles[2], nibbles[2]), 255};
    } else {
        out = {byte(nibbles[0], nibbles[1]), byte(nibbles[2], nibbles[3]),
               byte(nibbles[4], nibbles[5]),
               digits.size() == 8 ? byte(nibbles[6], nibbles[7]) : std::uint8_t{255}};
    }
    return {};
}

// "#rgb" / "#rrggbb" / "#rrggbbaa", [r, g, b(, a)], or {red, green, blue(, alpha)}.
Failure read_color(Color& out, const json& value, std::string_view field) {
    // Each branch returns once its shape fits; everything that does not fit falls through to the
    // one error at the end. That includes strings without a leading '#', so color names such as
    // "red" are refused.
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (!text.empty() && text[0] == '#') return read_hex_color(out, text, field);
    } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // Alpha starts at 255, so three channels give an opaque color. The loop stops at the first
        // element that is not a byte, and `out` is then left untouched.
        std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
        bool bytes = true;
        for (std::size_t i = 0; i < value.size() && bytes; ++i) {
            auto channel = byte_value(value[i]);
            if (channel) channels[i] = *channel;
            bytes = channel.has_value();
        }
        if (bytes) {
            out = {channels[0], channels[1], channels[2], channels[3]};
            return {};
        }
    } else if (value.is_object()) {
        static constexpr std::array<std::string_view, 4> members{"red", "green", "blue", "alpha"};
        std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
        bool ok = value.size() <= members.size();
        // Counts the members that were recognised. If the object holds more than that, one of them
        // is unknown: with red, green, blue and a misspelt alpha the loop succeeds with 3 known,
        // but the size is 4 and the value is refused.
        std::size_t known = 0;
        for (std::size_t i = 0; i < members.size() && ok; ++i) {
            auto found = value.find(members[i]);
            if (found == value.end()) {
                ok = i == 3;  // only alpha may be left out
                continue;
            }
            ++known;
            auto channel = byte_value(*found);
            if (channel) channels[i] = *channel;
            ok = channel.has_value();
        }
        if (ok && known == value.size()) {
            out = {channels[0], channels[1], channels[2], channels[3]};
            return {};
        }
    }
    return Unexpected{no_variant("Color", field)};
}

// Absolute http(s) URL, other absolute URL, or else a path of the application.
Failure read_window_url(WindowUrl& out, const json& value, std::string_view field) {
    if (!value.is_string()) return Unexpected{no_variant("WindowUrl", field)};
    const auto& text = value.get_ref<const std::string&>();
    // No string is an error here: text that does not parse as a URL is taken, unchanged, as a path
    // of the application. A mistyped URL can therefore end up as an AppPath instead of being
    // reported.
    auto url = Url::parse(text);
    if (!url) {
        out = AppPath{text};
    } else if (url->scheme() == "http" || url->scheme() == "https") {
        out = ExternalUrl{std::move(url).value()};
    } else {
        out = CustomUrl{std::move(url).value()};
    }
    return {};
}

Failure read_prevent_overflow(PreventOverflow& out, const json& value, std::string_view field) {
    if (value.is_boolean()) {
        out = value.get<bool>();
        return {};
    }
    // A size of 2 with both names present leaves no space for an unknown member. The presence test
    // must also come before value["width"] below, because operator[] on a const object requires
    // the key to exist.
    if (value.is_object() && value.size() == 2 && value.contains("width") &&
        value.contains("height")) {
        constexpr auto max = std::numeric_limits<std::uint32_t>::max();
        // Margins are whole numbers from 0 to 4294967295; -5 or 1.5 gives nullopt and leads to the
        // error below.
        auto width = small_unsigned(value["width"], max);
        auto height = small_unsigned(value["height"], max);
        if (width && height) {
            out = OverflowMargin{static_cast<std::uint32_t>(*width),
                                 static_cast<std::uint32_t>(*height)};
            return {};
        }
    }
    return Unexpected{no_variant("PreventOverflow", field)};
}

// Both coordinates are required and no other member is allowed. Unknown members are looked for
// first, so a misspelt name is reported as unknown and not as a missing `x` or `y`.
Failure read_position(LogicalPosition& out, const json& value, std::string_view field) {
    if (!value.is_object()) return Unexpected{wrong_type(value, "a position object", field)};
    for (const auto& [key, member] : value.items()) {
        if (key != "x" && key != "y") {
            static constexpr std::array<std::string_view, 2> accepted{"x", "y"};
            return Unexpected{in_field(unknown_field(key, accepted), field)};
        }
    }
    // The pairs point into `out`, so x may already be written when y fails; read_optional, which
    // calls this, throws the half-filled value away. A wrong type is reported under the dotted
    // path, such as `trafficLightPosition.x`, a missing coordinate under the field itself.
    for (auto [name, target] : {std::pair{"x", &out.x}, std::pair{"y", &out.y}}) {
        auto found = value.find(name);
        std::string path = std::string(field) + '.' + name;
        if (found == value.end())
            return Unexpected{in_field(std::string("missing field `") + name + '`', field)};
        if (auto result = read_number(*target, *found, path); !result) return result;
    }
    return {};
}

// Only `effects` is required. The other three may be left out, which keeps the defaults of
// WindowEffects, or be null, which clears them. Errors inside a member name it by its dotted path,
// such as `windowEffects.radius`.
Failure read_effects(WindowEffects& out, const json& value, std::string_view field) {
    if (!value.is_object()) return Unexpected{wrong_type(value, "a window effects object", field)};
    static constexpr std::array<std::string_view, 4> accepted{"effects", "state", "radius",
                                                              "color"};
    for (const auto& [key, member] : value.items()) {
        if (std::find(accepted.begin(), accepted.end(), key) == accepted.end()) {
            return Unexpected{in_field(unknown_field(key, accepted), field)};
        }
    }
    std::string prefix = std::string(field) + '.';
    auto effects = value.find("effects");
    if (effects == value.end()) return Unexpected{in_field("missing field `effects`", field)};
    if (!effects->is_array())
        return Unexpected{wrong_type(*effects, "an array", prefix + "effects")};
    for (const auto& effect : *effects) {
        WindowEffect taken{};
        if (auto result = read_enum(taken, effect, prefix + "effects", effect_names); !result) {
            return result;
        }
        // Appends to what `out` holds, so the caller has to pass an empty value. The order of the
        // input and any repeated effects are kept.
        out.effects.push_back(taken);
    }
    if (auto state = value.find("state"); state != value.end()) {
        // read_optional calls its reader with three arguments, while read_enum needs the name
        // table as a fourth; the lambda supplies it.
        auto read = [](WindowEffectState& o, const json& v, std::string_view f) {
            return read_enum(o, v, f, effect_state_names);
        };
        if (auto result = read_optional(out.state, *state, prefix + "state", read); !result) {
            return result;
        }
    }
    if (auto radius = value.find("radius"); radius != value.end()) {
        if (auto result = read_optional(out.radius, *radius, prefix + "radius", read_number);
            !result) {
            return result;
        }
    }
    if (auto color = value.find("color"); color != value.end()) {
        if (auto result = read_optional(out.color, *color, prefix + "color", read_color); !result) {
            return result;
        }
    }
    return {};
}

// Takes an array of exactly 16 bytes. The length is checked before any element is read; after that
// the first bad element is reported by its index and kind, as in "invalid value at index 2:
// number, expected a byte from 0 to 255" for a 300 in third place.
Failure read_data_store_identifier(DataStoreIdentifier& out, const json& value,
                                   std::string_view field) {
    if (!value.is_array()) return Unexpected{wrong_type(value, "an array of length 16", field)};
    if (value.size() != out.size()) {
        return Unexpected{in_field(
            "invalid length " + std::to_string(value.size()) + ", expected an array of length 16",
            field)};
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto byte = byte_value(value[i]);
        if (!byte) {
            return Unexpected{in_field("invalid value at index " + std::to_string(i) + ": " +
                                           kind_of(value[i]) + ", expected a byte from 0 to 255",
                                       field)};
        }
        out[i] = *byte;
    }
    return {};
}

// The text becomes the path as it stands: it is not checked for existence, made absolute or
// expanded, so a leading `~` stays a plain character.
Failure read_path(std::filesystem::path& out, const json& value, std::string_view field) {
    std::string text;
    if (auto result = read_text(text, value, field); !result) return result;
    out = std::move(text);
    return {};
}

// ---------------------------------------------------------------------------
// The field table: one row per field, with its aliases and its reader.

using Reader = Failure (*)(WindowConfig&, const json&, std::string_view);

// Unused alias slots hold "" (GCC 12 cannot read value-initialised views in
// constant expressions).
struct Field {
    // Duplicates are reported under this name, whichever alias the input used.
    std::string_view name;
    std::array<std::string_view, 2> aliases;
    // Gets the key as written in the input, not `name`, so that its errors quote what the user
    // typed.
    Reader read;
};

// These templates adapt the value readers to the Reader signature. The member pointer is a
// template argument and not a captured value, so each instance is a plain function whose address
// can stand in the constexpr table.
template <auto Member>
Failure flag(WindowConfig& w, const json& v, std::string_view f) {
    return read_flag(w.*Member, v, f);
}
template <auto Member>
Failure optional_flag(WindowConfig& w, const json& v, std::string_view f) {
    return read_optional(w.*Member, v, f, read_flag);
}
template <auto Member>
Failure number(WindowConfig& w, const json& v, std::string_view f) {
    return read_number(w.*Member, v, f);
}
template <auto Member>
Failure optional_number(WindowConfig& w, const json& v, std::string_view f) {
    return read_optional(w.*Member, v, f, read_number);
}
template <auto Member>
Failure text(WindowConfig& w, const json& v, std::string_view f) {
    return read_text(w.*Member, v, f);
}
template <auto Member>
Failure optional_text(WindowConfig& w, const json& v, std::string_view f) {
    return read_optional(w.*Member, v, f, read_text);
}
// The name table is bound by reference at compile time, which requires an object with static
// storage, as the tables at namespace scope have.
template <auto Member, auto& Names>
Failure enumeration(WindowConfig& w, const json& v, std::string_view f) {
    return read_enum(w.*Member, v, f, Names);
}
template <auto Member, auto& Names>
Failure optional_enumeration(WindowConfig& w, const json& v, std::string_view f) {
    using E = typename std::remove_reference_t<decltype(w.*Member)>::value_type;
    // E is the type inside the optional, which read_enum fills. Names is a template argument, so
    // the lambda captures nothing.
    return read_optional(w.*Member, v, f, [](E& o, const json& value, std::string_view field) {
        return read_enum(o, value, field, Names);
    });
}

// The URL is not optional: null is refused here like any other value that is not a string.
Failure url_field(WindowConfig& w, const json& v, std::string_view f) {
    return read_window_url(w.url, v, f);
}
Failure prevent_overflow_field(WindowConfig& w, const json& v, std::string_view f) {
    return read_optional(w.prevent_overflow, v, f, read_prevent_overflow);
}
Failure traffic_light_field(WindowConfig& w, const json& v, std::string_view f) {
    return read_optional(w.traffic_light_position, v, f, read_position);
}
Failure effects_field(WindowConfig& w, const json& v, std::string_view f) {
    return read_optional(w.window_effects, v, f, read_effects);
}
Failure proxy_url_field(WindowConfig& w, const json& v, std::string_view f) {
    if (v.is_null()) {
        w.proxy_url.reset();
        return {};
    }
    // Url has no empty state, so read_optional cannot make one to fill.
    if (!v.is_string()) return Unexpected{wrong_type(v, "a URL string", f)};
    auto url = Url::parse(v.get_ref<const std::string&>());
    // The parser's own reason is passed on after the prefix. Parsing is the only test; the scheme
    // is not looked at here.
    if (!url) return Unexpected{in_field("invalid URL: " + url.error(), f)};
    w.proxy_url = std::move(url).value();
    return {};
}
Failure background_color_field(WindowConfig& w, const json& v, std::string_view f) {
    return read_optional(w.background_color, v, f, read_color);
}
Failure data_directory_field(WindowConfig& w, const json& v, std::string_view f) {
    return read_optional(w.data_directory, v, f, read_path);
}
Failure data_store_identifier_field(WindowConfig& w, const json& v, std::string_view f) {
    return read_optional(w.data_store_identifier, v, f, read_data_store_identifier);
}

using W = WindowConfig;

// The order of the rows is the order of the names in "unknown field" errors and in
// window_option_names, but not the order in which values are read, which follows the JSON object.
// The array size must equal the number of rows: with too few rows the rest would be filled with
// empty names and null readers. The aliases are mostly the kebab-case spelling, and only one row
// uses both slots.
constexpr std::array<Field, 57> fields{{
    {"label", {"", ""}, text<&W::label>},
    {"create", {"", ""}, flag<&W::create>},
    {"url", {"", ""}, url_field},
    {"userAgent", {"user-agent", ""}, optional_text<&W::user_agent>},
    {"dragDropEnabled", {"drag-drop-enabled", ""}, flag<&W::drag_drop_enabled>},
    {"center", {"", ""}, flag<&W::center>},
    {"x", {"", ""}, optional_number<&W::x>},
    {"y", {"", ""}, optional_number<&W::y>},
    {"width", {"", ""}, number<&W::width>},
    {"height", {"", ""}, number<&W::height>},
    {"minWidth", {"min-width", ""}, optional_number<&W::min_width>},
    {"minHeight", {"min-height", ""}, optional_number<&W::min_height>},
    {"maxWidth", {"max-width", ""}, optional_number<&W::max_width>},
    {"maxHeight", {"max-height", ""}, optional_number<&W::max_height>},
    {"preventOverflow", {"prevent-overflow", ""}, prevent_overflow_field},
    {"resizable", {"", ""}, flag<&W::resizable>},
    {"maximizable", {"", ""}, flag<&W::maximizable>},
    {"minimizable", {"", ""}, flag<&W::minimizable>},
    {"closable", {"", ""}, flag<&W::closable>},
    {"title", {"", ""}, text<&W::title>},
    {"fullscreen", {"", ""}, flag<&W::fullscreen>},
    {"focus", {"", ""}, flag<&W::focus>},
    {"focusable", {"", ""}, flag<&W::focusable>},
    {"transparent", {"", ""}, flag<&W::transparent>},
    {"maximized", {"", ""}, flag<&W::maximized>},
    {"visible", {"", ""}, flag<&W::visible>},
    {"decorations", {"", ""}, flag<&W::decorations>},
    {"alwaysOnBottom", {"always-on-bottom", ""}, flag<&W::always_on_bottom>},
    {"alwaysOnTop", {"always-on-top", ""}, flag<&W::always_on_top>},
    {"visibleOnAllWorkspaces",
     {"visible-on-all-workspaces", ""},
     flag<&W::visible_on_all_workspaces>},
    {"contentProtected", {"content-protected", ""}, flag<&W::content_protected>},
    {"skipTaskbar", {"skip-taskbar", ""}, flag<&W::skip_taskbar>},
    {"windowClassname", {"", ""}, optional_text<&W::window_classname>},
    {"theme", {"", ""}, optional_enumeration<&W::theme, theme_names>},
    {"titleBarStyle",
     {"title-bar-style", ""},
     enumeration<&W::title_bar_style, title_bar_style_names>},
    {"trafficLightPosition", {"traffic-light-position", ""}, traffic_light_field},
    {"hiddenTitle", {"hidden-title", ""}, flag<&W::hidden_title>},
    {"acceptFirstMouse", {"accept-first-mouse", ""}, flag<&W::accept_first_mouse>},
    {"tabbingIdentifier", {"tabbing-identifier", ""}, optional_text<&W::tabbing_identifier>},
    {"additionalBrowserArgs",
     {"additional-browser-args", ""},
     optional_text<&W::additional_browser_args>},
    {"shadow", {"", ""}, flag<&W::shadow>},
    {"windowEffects", {"window-effects", ""}, effects_field},
    {"incognito", {"", ""}, flag<&W::incognito>},
    {"parent", {"", ""}, optional_text<&W::parent>},
    {"proxyUrl", {"proxy-url", ""}, proxy_url_field},
    {"zoomHotkeysEnabled", {"zoom-hotkeys-enabled", ""}, flag<&W::zoom_hotkeys_enabled>},
    {"browserExtensionsEnabled",
     {"browser-extensions-enabled", ""},
     flag<&W::browser_extensions_enabled>},
    {"useHttpsScheme", {"use-https-scheme", ""}, flag<&W::use_https_scheme>},
    {"devtools", {"", ""}, optional_flag<&W::devtools>},
    {"backgroundColor", {"background-color", ""}, background_color_field},
    {"backgroundThrottling",
     {"background-throttling", ""},
     optional_enumeration<&W::background_throttling, throttling_names>},
    {"javascriptDisabled", {"javascript-disabled", ""}, flag<&W::javascript_disabled>},
    {"allowLinkPreview", {"allow-link-preview", ""}, flag<&W::allow_link_preview>},
    {"disableInputAccessoryView",
     {"disable-input-accessory-view", "disable_input_accessory_view"},
     flag<&W::disable_input_accessory_view>},
    {"dataDirectory", {"data-directory", ""}, data_directory_field},
    {"dataStoreIdentifier", {"data-store-identifier", ""}, data_store_identifier_field},
    {"scrollBarStyle",
     {"scroll-bar-style", ""},
     enumeration<&W::scroll_bar_style, scroll_bar_style_names>},
}};

// Works out the size of all_names, which has to be a constant. A row counts once for its name and
// once for each alias in use: `label` gives 1, `minWidth` 2, `disableInputAccessoryView` 3. The 57
// rows with their 32 aliases make 89.
constexpr std::size_t count_names() {
    std::size_t count = 0;
    for (const auto& field : fields) {
        ++count;
        for (auto alias : field.aliases) count += alias.empty() ? 0U : 1U;
    }
    return count;
}

// Built at compile time, each name followed by its aliases. It skips empty slots by the same test
// as count_names, so `at` ends exactly at the array's size; the two have to change together.
constexpr auto all_names = [] {
    std::array<std::string_view, count_names()> names{};
    std::size_t at = 0;
    for (const auto& field : fields) {
        names[at++] = field.name;
        for (auto alias : field.aliases) {
            if (!alias.empty()) names[at++] = alias;
        }
    }
    return names;
}();

// The names and aliases of the window entry table.
static_assert(all_names.size() == 89);

// Finds the row for a name or an alias, or null. The tests for empty aliases matter for the key
// "", which is legal in JSON and would otherwise match the first row with an unused slot. All
// spellings of an option lead to the same row address, which the duplicate check relies on.
const Field* find_field(std::string_view key) noexcept {
    for (const auto& field : fields) {
        if (field.name == key || (!field.aliases[0].empty() && field.aliases[0] == key) ||
            (!field.aliases[1].empty() && field.aliases[1] == key)) {
            return &field;
        }
    }
    return nullptr;
}

std::string duplicate_field(std::string_view name) {
    std::string message = "duplicate field `";
    message += name;
    message += '`';
    return message;
}

}  // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run of the
// program.
std::span<const std::string_view> window_option_names() noexcept {
    return all_names;
}

Expected<WindowConfig> window_config_from_json(const json& options) {
    if (!options.is_object()) {
        std::string message = "invalid type: ";
        message += kind_of(options);
        message += ", expected a window options object";
        return Unexpected{std::move(message)};
    }
    // Unknown and doubly given fields first, so that the error does not depend
    // on which value happens to be read first.
    std::set<const Field*> seen;
    for (const auto& [key, value] : options.items()) {
        const Field* field = find_field(key);
        if (field == nullptr) return Unexpected{unknown_field(key, all_names)};
        // Rows are compared, not spellings: `minWidth` and `min-width` are different keys to JSON
        // but share a row, so giving both yields "duplicate field `minWidth`".
        if (!seen.insert(field).second) return Unexpected{duplicate_field(field->name)};
    }
    // Starts from the defaults, and the readers overwrite just the options that are present. On a
    // failure the half-filled config is dropped with the return.
    WindowConfig config;
    for (const auto& [key, value] : options.items()) {
        // find_field cannot give null here, because the loop above has already refused every
        // unknown key; this dereference depends on that loop running first. With several bad
        // values, the first in the object's iteration order is the one reported.
        if (auto result = find_field(key)->read(config, value, key); !result) {
            return Unexpected{std::move(result).error()};
        }
    }
    return config;
}

Expected<WindowConfig> parse_window_options(std::string_view json_text) {
    // The reader keeps the last of two equal member names; the format wants
    // that refused, so top-level names are watched as they are read.
    std::optional<std::string> repeated;
    std::set<std::string, std::less<>> names;
    auto watch = [&](int depth, json::parse_event_t event, json& parsed) {
        // At depth 1 the keys belong to the outermost object; keys of nested objects arrive with a
        // greater depth and are ignored. Only the first repeated name is remembered. Names are
        // compared as spelled, so an option given under both its name and an alias is left to
        // window_config_from_json.
        if (event == json::parse_event_t::key && depth == 1 && !repeated) {
            const auto& name = parsed.get_ref<const std::string&>();
            if (!names.insert(name).second) repeated = name;
        }
        // True keeps the element in the result; false would make the parser discard it.
        return true;
    };
    json options;
    try {
        options = json::parse(json_text, watch);
    } catch (const json::exception& error) {
        // This view points into the exception, so the text is copied into the returned message
        // before the handler ends.
        std::string_view what = error.what();
        // Drop the reader's "[json.exception.parse_error.101] " tag.
        if (auto end = what.find("] ");
            what.starts_with("[json.exception.") && end != std::string_view::npos) {
            what.remove_prefix(end + 2);
        }
        return Unexpected{"invalid window options JSON: " + std::string(what)};
    }
    // Looked at only after the whole text has parsed, so a syntax error is reported ahead of a
    // repeated name.
    if (repeated) {
        const Field* field = find_field(*repeated);
        // A repeated name that is no option at all is reported as unknown. A known one is given
        // under its main name: `min-width` written twice yields "duplicate field `minWidth`".
        return Unexpected{field == nullptr ? unknown_field(*repeated, all_names)
                                           : duplicate_field(field->name)};
    }
    // A text whose top level is not an object, such as `[]` or `null`, gets this far and is
    // refused there.
    return window_config_from_json(options);
}

}  // namespace morvik::context
