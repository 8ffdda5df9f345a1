#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "activation/user_activation.hpp"

namespace morvik::links {

// What asks to leave the page: a navigation of the web view (any frame), a
// request for a new window (a link with a target, window.open), or one of
// Morvik's own context-menu items for a link.
enum class Request { navigation, new_window, menu };

enum class Handoff {
    // Not Morvik's to decide here: the navigation goes on in the web view.
    stay,
    // The address goes to the desktop's program for it at once; the page
    // stays.
    hand_off,
    // A bar asks the user first, naming the program; nothing starts before
    // the user's Open.
    ask,
    // Nothing happens; the page stays.
    ignore,
    // The user asked, but the address is one a program could take for an
    // option (it leads with `-`), or too long for one argument: it is
    // dropped.
    refuse,
    // The user asked, but no program on the desktop takes the scheme: the
    // page stays, and the window says so.
    no_program,
};

// The longest address handed over: far above any real link, and below the
// length the system allows one program argument.
inline constexpr std::size_t longest_address = 32 * 1024;

// Schemes that never leave Morvik: the web view's own (local files, inline
// data, scripts, blobs, about: pages, WebKit's PDF viewer) and the bridge's.
bool never_handed_off(std::string_view scheme) noexcept;

// Schemes whose program gets an address the user sent without a question:
// the browser's (for new windows), mail and telephone. Every other program
// could be anything the desktop has, so the user is asked.
bool goes_without_asking(std::string_view scheme) noexcept;

// Whether a program may get `uri` as its argument: not when the part after
// the scheme (past any slashes, percent-escapes read) or its host starts
// with `-`, which a program could read as an option, and not when it is
// longer than one argument should be.
bool may_hand_over(std::string_view uri);

// Only a user's activation sends an address to another program, never a
// timer or a page load:
//   - a navigation stays in the web view when it is http(s) (sign-on pages
//     need that) or one of the web view's own schemes; one to any other
//     scheme goes to the desktop's handler for it when there is one, and
//     never replaces the page with an engine page saying that the address
//     cannot be shown;
//   - a new window is never opened: http(s) goes to the desktop's browser,
//     another scheme with a handler to that handler, the rest nowhere;
//   - a menu item is the user's own activation.
// Mail, telephone and (for new windows) the browser go at once; every other
// program is asked about first.
// `uri` is what WebKit reports; one that does not parse is not handed off.
// `activated` says whether the user's activation stands behind the request.
// `has_handler` says whether the desktop has a program for the scheme; it is
// only asked about schemes that could be handed off.
Handoff decide_handoff(Request request, std::string_view uri, bool activated,
                       const std::function<bool(std::string_view scheme)>& has_handler);

// Whether the outcome uses up the activation behind it: anything but staying
// and being ignored does, so that one activation starts one thing.
bool uses_activation(Handoff handoff) noexcept;

// The decision for a request of the page: WebKit's `page_gesture` counts
// only with Morvik's own live activation, which the first request that acts
// uses up; the later requests of that activation are ignored. A menu item
// needs neither and uses nothing.
Handoff decide_page_request(Request request, std::string_view uri, bool page_gesture,
                            activation::UserActivation& activation,
                            activation::Clock::time_point now,
                            const std::function<bool(std::string_view scheme)>& has_handler);

// The lower-case scheme of `uri` as the URL parser reads it, or empty when
// it does not parse.
std::string scheme_of(std::string_view uri);

// What the window says when the desktop has no program for an address the
// user sent it.
std::string no_program_text(std::string_view scheme);

// The hand-off bar's question: "Open this link with <program>?".
std::string open_question(std::string_view program);

// `text` when it has at most `most` characters, else its first `most` (whole
// UTF-8 sequences) and an ellipsis: the page chooses addresses and the desktop names, and
// neither may push the bar off the screen.
std::string shortened(std::string_view text, std::size_t most);

}  // namespace morvik::links
