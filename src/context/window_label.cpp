/*
 * Checks window labels character by character and builds the texts that report a label already in
 * use.
 */
#include "context/window_label.hpp"

namespace morvik::context {

bool is_valid_window_label(std::string_view label) noexcept {
    // An empty label passes; the explicit ASCII ranges keep the result independent of the locale.
    for (char c : label) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && c != '-' && c != '/' && c != ':' && c != '_') return false;
    }
    return true;
}

std::string window_exists_message(std::string_view label) {
    return "a window with label `" + std::string(label) + "` already exists";
}

std::string webview_exists_message(std::string_view label) {
    return "a webview with label `" + std::string(label) + "` already exists";
}

}  // namespace morvik::context
