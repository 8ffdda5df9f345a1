// Prints the assembled page scripts as JSON, for the Node behaviour tests:
// they run exactly the text the web view would get.
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/page_scripts.hpp"

namespace {

using morvik::bridge::ExtraButtonEvent;
using morvik::bridge::PageScriptSettings;

// Quotes, a backslash and markup, so the tests prove the key survives
// templating byte for byte.
constexpr std::string_view kInvokeKey = R"(K'e\y"9</s>+=^!?&@#%)";
constexpr std::string_view kWindowLabel = "main";
// Both kinds of quote and a backslash, so a label put into a script without escaping would show.
constexpr std::string_view kWebviewLabel = R"(web"view'\1)";

// Keeps the scripts in the order page_scripts returns them, each with its flag for the top frame.
nlohmann::json assembled(const PageScriptSettings& settings) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& script : morvik::bridge::page_scripts(settings)) {
        out.push_back({{"source", script.source}, {"topFrameOnly", script.top_frame_only}});
    }
    return out;
}

}  // namespace

int main() {
    PageScriptSettings settings;
    settings.invoke_key = kInvokeKey;
    settings.window_label = kWindowLabel;
    settings.webview_label = kWebviewLabel;

    // Each variant is a copy of the plain settings with one field changed, so a difference in its
    // scripts comes from that field.
    PageScriptSettings zoom = settings;
    zoom.zoom_hotkeys = true;
    PageScriptSettings freeze = settings;
    freeze.freeze_prototype = true;
    PageScriptSettings error_pattern = settings;
    error_pattern.pattern = "error";
    PageScriptSettings unknown_pattern = settings;
    unknown_pattern.pattern = "isolation";

    ExtraButtonEvent back_press;
    back_press.press = true;
    back_press.hardware_button = 8;
    // The values combine as bits: 8 | 1 is 9, and the release below leaves 1, as if another button
    // were still down.
    back_press.held_buttons = 8 | 1;
    back_press.click_count = 1;
    back_press.x = 10.5;
    back_press.y = 20;
    back_press.screen_x = 3;
    back_press.screen_y = -4;
    back_press.ctrl = true;
    back_press.shift = true;

    // Copied from the press, so position and click count stay the same. The modifiers swap: Ctrl
    // and Shift go off, Super and Alt come on, so the pair shows each of the four both set and
    // unset.
    ExtraButtonEvent back_release = back_press;
    back_release.press = false;
    back_release.held_buttons = 1;
    back_release.ctrl = false;
    back_release.shift = false;
    back_release.super = true;
    back_release.alt = true;

    // Starts afresh, so the held buttons, screen position and modifiers keep the defaults of
    // ExtraButtonEvent.
    ExtraButtonEvent forward_release;
    forward_release.press = false;
    forward_release.hardware_button = 9;
    forward_release.click_count = 2;
    forward_release.x = 1;
    forward_release.y = 2;

    // NaN and the two infinities have no JSON number form. Only the four coordinates differ from
    // forward_release.
    ExtraButtonEvent unsafe_numbers = forward_release;
    unsafe_numbers.x = std::nan("");
    unsafe_numbers.y = std::numeric_limits<double>::infinity();
    unsafe_numbers.screen_x = -std::numeric_limits<double>::infinity();
    unsafe_numbers.screen_y = std::nan("");

    // The key and labels go out beside the scripts, so the tests can compare against them without
    // a copy of their own. In these nested braces, a list whose items are all pairs starting with
    // a string becomes a JSON object; one item of another shape would turn it into an array.
    const nlohmann::json dump = {
        {"invokeKey", kInvokeKey},
        {"windowLabel", kWindowLabel},
        {"webviewLabel", kWebviewLabel},
        {"variants",
         {{"plain", assembled(settings)},
          {"zoomHotkeys", assembled(zoom)},
          {"freezePrototype", assembled(freeze)},
          {"errorPattern", assembled(error_pattern)},
          {"unknownPattern", assembled(unknown_pattern)}}},
        {"extraButtons",
         {{"backPress", morvik::bridge::extra_button_script(back_press)},
          {"backRelease", morvik::bridge::extra_button_script(back_release)},
          {"forwardRelease", morvik::bridge::extra_button_script(forward_release)},
          {"unsafeNumbers", morvik::bridge::extra_button_script(unsafe_numbers)}}},
    };
    // dump() without an indent escapes line breaks inside the scripts, so the whole result is one
    // line.
    std::cout << dump.dump() << '\n';
    return 0;
}
