/*
 * Builds the JavaScript texts a web view receives: its list of user scripts, and the one-off
 * script for a back or forward mouse button. Template texts go through fill, which first writes in
 * the fixed page-facing names and then the values given for that call. Those values arrive as
 * views of finished JavaScript text, so strings, numbers and flags are turned into literals
 * beforehand and must stay alive until fill returns. A placeholder without a value throws
 * std::logic_error instead of reaching the page.
 */
#include "bridge/page_scripts.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "bridge/page_script_texts.hpp"
#include "common/page_names.hpp"

namespace morvik::bridge {
namespace {

constexpr std::string_view kOsName = "linux";

using Substitution = std::pair<std::string_view, std::string_view>;

// The page-facing names that the scripts write as $NAME$.
constexpr std::array<Substitution, 17> page_name_values{{
    {"INTERNALS", page_names::internals_global},
    {"EVENT_PLUGIN_INTERNALS", page_names::event_plugin_internals_global},
    {"APP_FLAG", page_names::app_flag_global},
    {"IPC_GLOBAL", page_names::ipc_global},
    {"LISTENERS_OBJECT", page_names::listeners_object_global},
    {"LISTENERS_FUNCTION", page_names::listeners_function_global},
    {"PATTERN_MEMBER", page_names::pattern_member},
    {"TO_IPC_METHOD", page_names::to_ipc_method},
    {"INVOKE_KEY_FIELD", page_names::invoke_key_field},
    {"MESSAGE_HANDLER", page_names::message_handler},
    {"IPC_SCHEME", page_names::ipc_scheme},
    {"ASSET_SCHEME", page_names::asset_scheme},
    {"RESPONSE_HEADER", page_names::response_header},
    {"CALLBACK_HEADER_LOWER", page_names::callback_header_lower},
    {"ERROR_HEADER_LOWER", page_names::error_header_lower},
    {"INVOKE_KEY_HEADER_LOWER", page_names::invoke_key_header_lower},
    {"DRAG_REGION_ATTRIBUTE", page_names::drag_region_attribute},
}};

// Digits and lower-case letters do not count, so "$1$" or "$x$" in a script is left as it stands.
// A new entry in page_name_values has to keep to these characters, or fill_names cannot match it.
bool is_name_char(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || c == '_';
}

// Writes the page-facing names in for their $NAME$ placeholders. A dollar sign
// that does not open one ("${" of a template literal) is kept.
std::string fill_names(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = text.find('$', pos);
        if (start == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        std::size_t end = start + 1;
        while (end < text.size() && is_name_char(text[end])) {
            ++end;
        }
        // Three cases are plain text: no name after the dollar sign, a name that runs to the end
        // of the text, and a name closed by some other character. The search resumes at end, so in
        // "$$APP_FLAG$" the first dollar sign is kept and the second still opens the name.
        if (end == start + 1 || end == text.size() || text[end] != '$') {
            out.append(text.substr(pos, end - pos));
            pos = end;
            continue;
        }
        const std::string_view name = text.substr(start + 1, end - start - 1);
        const auto match = std::find_if(page_name_values.begin(), page_name_values.end(),
                                        [&](const Substitution& v) { return v.first == name; });
        if (match == page_name_values.end()) {
            throw std::logic_error("page script names an unknown page name: " + std::string(name));
        }
        // For "a$APP_FLAG$b", pos is 0, start 1 and end 10: "a" is copied, the value follows, and
        // the search goes on at 11, behind the closing dollar sign.
        out.append(text.substr(pos, start - pos));
        out.append(match->second);
        pos = end + 1;
    }
}

// Replaces every __CORVA_TEMPLATE_<NAME>__ in one pass, so a value that itself
// looks like a placeholder is never expanded again. The names go in first, so
// that no value is read for a name either. The script files are ours: a name
// without a value is a build mistake, not an input error.
std::string fill(std::string_view script, std::initializer_list<Substitution> values = {}) {
    // This string owns the characters that the views below point into, so it has to outlive the
    // loop.
    const std::string named = fill_names(script);
    const std::string_view text = named;
    constexpr std::string_view kPrefix = "__CORVA_TEMPLATE_";
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = text.find(kPrefix, pos);
        if (start == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        const std::size_t name_start = start + kPrefix.size();
        // The first double underscore ends the name, so a name may hold single underscores, as
        // PATH_SEP does, but not two in a row.
        const std::size_t end = text.find("__", name_start);
        if (end == std::string_view::npos) {
            throw std::logic_error("unterminated page script placeholder");
        }
        const std::string_view name = text.substr(name_start, end - name_start);
        const Substitution* match = nullptr;
        // The loop does not stop at a hit, so of two values with the same name the later one is
        // used. A value that the script does not mention is ignored without an error.
        for (const Substitution& value : values) {
            if (value.first == name) {
                match = &value;
            }
        }
        if (match == nullptr) {
            throw std::logic_error("page script placeholder without a value: " + std::string(name));
        }
        out.append(text.substr(pos, start - pos));
        out.append(match->second);
        pos = end + 2;
    }
}

// ASCII-only JSON, with invalid UTF-8 replaced rather than thrown on.
std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The result includes its quotation marks, so a template must not add its own. Quotes, backslashes
// and control characters in the text come out escaped and cannot end the literal early.
std::string json_string_literal(std::string_view text) {
    return json_text(nlohmann::json(std::string(text)));
}

std::string parsed(const nlohmann::json& value) {
    return json_parse_expression(json_text(value));
}

// The function call gives each family its own scope, which keeps its var and function declarations
// off the global object. The closing part follows on the same line, so a script must not end in a
// line comment without a newline.
std::string wrap_family(std::string_view script) {
    std::string out = "(function () { ";
    out.append(script);
    out.append(" })();");
    return out;
}

// The parts share one function scope, so a declaration in one is visible to the others. With the
// default settings the pattern value is built from the object {"pattern":"brownfield"}.
std::string core_bundle(const PageScriptSettings& settings) {
    const std::string pattern = parsed(nlohmann::json{{"pattern", std::string(settings.pattern)}});
    std::string out = "(function () {\n";
    if (settings.freeze_prototype) {
        // Goes in ahead of the other parts, so they run after it. It is pasted without fill, so a
        // placeholder in this text would stay unreplaced.
        out.append(script_text::freeze_prototype);
    }
    out.append(fill(script_text::pattern, {{"PATTERN", pattern}}));
    out.append(fill(script_text::pattern_ipc));
    out.append(fill(script_text::core));
    out.append(fill(script_text::event_init));
    out.append("})();\n");
    return out;
}

// A number as a JavaScript literal; anything not finite becomes 0, so no NaN or
// Infinity reaches the page.
std::string number(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    // The shortest text that reads back as the same double fits in 24 characters, so 32 are enough
    // and the error code is not needed. No terminating zero is written, hence the end taken from
    // result.ptr. 12.5 becomes "12.5" in any locale.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string boolean(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// The values are kept in named locals because the substitutions hold only views of them. Each
// entry sets just its source, so top_frame_only keeps its default of true.
std::vector<PageScript> page_scripts(const PageScriptSettings& settings) {
    const std::string invoke_key = parsed(std::string(settings.invoke_key));
    const std::string os_name = parsed(std::string(kOsName));
    const std::string fetch_command = parsed(std::string(page_names::channel_fetch_command));
    const std::string sep = parsed("/");
    const std::string delimiter = parsed(":");
    const std::string window_label = json_string_literal(settings.window_label);
    const std::string webview_label = json_string_literal(settings.webview_label);

    std::vector<PageScript> scripts;
    scripts.push_back({fill(script_text::message_handler)});
    scripts.push_back({fill(script_text::bridge_root)});
    scripts.push_back(
        {fill(script_text::transport, {{"INVOKE_KEY", invoke_key},
                                       {"OS_NAME", os_name},
                                       {"FETCH_CHANNEL_DATA_COMMAND", fetch_command}})});
    scripts.push_back({fill(script_text::metadata,
                            {{"WINDOW_LABEL", window_label}, {"WEBVIEW_LABEL", webview_label}})});
    scripts.push_back({core_bundle(settings)});
    // Families in registration order; of the built-in ones only these three
    // have a page script.
    scripts.push_back({wrap_family(
        fill(script_text::path_family, {{"PATH_SEP", sep}, {"PATH_DELIMITER", delimiter}}))});
    scripts.push_back({wrap_family(fill(script_text::event_family))});
    scripts.push_back({wrap_family(fill(script_text::window_family))});
    // Without this script the list has eight entries, with it nine.
    if (settings.zoom_hotkeys) {
        scripts.push_back({fill(script_text::zoom_hotkeys)});
    }
    return scripts;
}

std::string extra_button_script(const ExtraButtonEvent& event) {
    std::string_view button;
    // The hardware numbers differ from those of a DOM mouse event, where button 3 is back and 4 is
    // forward. This index is separate from the held_buttons bit set, where the same two buttons
    // are 8 and 16.
    if (event.hardware_button == 8) {
        button = "3";
    } else if (event.hardware_button == 9) {
        button = "4";
    } else {
        return {};
    }
    const std::string type = json_string_literal(event.press ? "mousedown" : "mouseup");
    const std::string buttons = std::to_string(event.held_buttons);
    const std::string detail = std::to_string(event.click_count);
    const std::string x = number(event.x);
    const std::string y = number(event.y);
    const std::string screen_x = number(event.screen_x);
    const std::string screen_y = number(event.screen_y);
    // The strings returned by boolean are temporaries that last until the end of this full
    // expression, so their views are still valid while fill runs.
    return fill(script_text::extra_button, {{"X", x},
                                            {"Y", y},
                                            {"TYPE", type},
                                            {"BUTTON", button},
                                            {"BUTTONS", buttons},
                                            {"DETAIL", detail},
                                            {"SCREEN_X", screen_x},
                                            {"SCREEN_Y", screen_y},
                                            {"CTRL", boolean(event.ctrl)},
                                            {"META", boolean(event.super)},
                                            {"SHIFT", boolean(event.shift)},
                                            {"ALT", boolean(event.alt)}});
}

}  // namespace morvik::bridge
