#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace morvik::links {

// What asks to leave the page: a navigation of the web view (any frame), a
// request for a new window (a link with a target, window.open), or one of
// Morvik's own context-menu items for a link.
enum class Request { navigation, new_window, menu };

enum class Handoff {
    // Not Morvik's to decide here: the navigation goes on in the web view.
    stay,
    // The address goes to the desktop's program for it; the page stays.
    hand_off,
    // Nothing happens; the page stays.
    ignore,
    // The user asked, but no program on the desktop takes the scheme: the
    // page stays, and the window says so.
    no_program,
};

// Schemes that never leave Morvik: the web view's own (local files, inline
// data, scripts, blobs, about: pages, WebKit's PDF viewer) and the bridge's.
bool never_handed_off(std::string_view scheme) noexcept;

// Only a user's gesture sends an address to another program, never a timer
// or a page load:
//   - a navigation stays in the web view when it is http(s) (sign-on pages
//     need that) or one of the web view's own schemes; one to any other
//     scheme goes to the desktop's handler for it when there is one, and
//     never replaces the page with an engine page saying that the address
//     cannot be shown;
//   - a new window is never opened: http(s) goes to the desktop's browser,
//     another scheme with a handler to that handler, the rest nowhere;
//   - a menu item is the user's own gesture.
// `uri` is what WebKit reports; one that does not parse is not handed off.
// `has_handler` says whether the desktop has a program for the scheme.
// It is only asked about schemes that could be handed off.
Handoff decide_handoff(Request request, std::string_view uri, bool user_gesture,
                       const std::function<bool(std::string_view scheme)>& has_handler);

// The lower-case scheme of `uri` as the URL parser reads it, or empty when
// it does not parse.
std::string scheme_of(std::string_view uri);

// What the window says when the desktop has no program for an address the
// user sent it.
std::string no_program_text(std::string_view scheme);

}  // namespace morvik::links
