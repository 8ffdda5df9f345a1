#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/script_literal.hpp"

namespace morvik::bridge {

struct PageScript {
    std::string source;
    bool top_frame_only = true;
};

struct PageScriptSettings {
    std::string_view invoke_key;
    std::string_view window_label;
    std::string_view webview_label;
    std::string_view pattern = "brownfield";
    bool freeze_prototype = false;
    bool zoom_hotkeys = false;
};

// Every user script of a web view, in injection order, the message-handler
// script (window.ipc) first.
std::vector<PageScript> page_scripts(const PageScriptSettings& settings);

// The script evaluated for a press or release of the back/forward buttons;
// empty for any other hardware button. Coordinates that are not finite are
// written as 0.
struct ExtraButtonEvent {
    bool press = true;
    unsigned hardware_button = 8;  // 8 back, 9 forward
    unsigned held_buttons = 0;     // bit set: 1 primary, 2 secondary, 4 middle, 8 back, 16 forward
    int click_count = 1;
    double x = 0, y = 0;                // window coordinates
    double screen_x = 0, screen_y = 0;  // relative to the window
    bool ctrl = false, super = false, shift = false, alt = false;
};
std::string extra_button_script(const ExtraButtonEvent& event);

}  // namespace morvik::bridge
