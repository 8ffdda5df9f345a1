/*
 * Decides whether an address stays in the web view, goes to another program, needs a question
 * first or is dropped, and builds the texts shown for it. decide_page_request is the entry for
 * requests that depend on a user gesture: it works out whether the gesture counts, lets
 * decide_handoff judge the address, then spends the gesture if the outcome calls for it.
 * decide_handoff keeps no state and learns about installed programs only through has_handler.
 */
#include "links/handoff.hpp"

#include "i18n/translate.hpp"

#include <array>
#include <cctype>

#include "common/page_names.hpp"
#include "common/url.hpp"
#include "i18n/translate.hpp"

namespace morvik::links {
namespace {

bool is_http(std::string_view scheme) noexcept {
    return scheme == "http" || scheme == "https";
}

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The first character of `text` that is not a slash, a backslash or a
// space, with percent-escapes read; 0 when there is none.
char first_significant(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An incomplete or invalid escape is taken as a plain percent sign. A valid one is read as
        // its byte: "%2D" gives 2 * 16 + 13 = 45, which is "-".
        if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            c = static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        }
        if (c == '/' || c == '\\' || std::isspace(static_cast<unsigned char>(c))) continue;
        return c;
    }
    return 0;
}

}  // namespace

bool never_handed_off(std::string_view scheme) noexcept {
    // WebKit shows PDF files with a viewer of its own behind the last two.
    static constexpr std::array<std::string_view, 10> kept{"file",
                                                           "data",
                                                           "javascript",
                                                           "blob",
                                                           "about",
                                                           page_names::app_scheme,
                                                           page_names::ipc_scheme,
                                                           page_names::asset_scheme,
                                                           "webkit-pdfjs-viewer",
                                                           "resource"};
    for (auto own : kept)
        if (scheme == own) return true;
    return false;
}

bool goes_without_asking(std::string_view scheme) noexcept {
    return is_http(scheme) || scheme == "mailto" || scheme == "tel";
}

bool may_hand_over(std::string_view uri) {
    // The length is tested before the address is parsed, so an overlong one costs no parsing.
    if (uri.size() > longest_address) return false;
    auto url = Url::parse(uri);
    if (!url) return false;
    const std::string& href = url->href();
    const std::string_view rest = std::string_view(href).substr(url->scheme().size() + 1);
    if (first_significant(rest) == '-') return false;
    // The host is tested on its own because it need not come first in the rest, as when a user
    // name stands before it.
    if (auto host = url->host(); host && first_significant(*host) == '-') return false;
    return true;
}

std::string scheme_of(std::string_view uri) {
    auto url = Url::parse(uri);
    return url ? std::string(url->scheme()) : std::string();
}

Handoff decide_handoff(Request request, std::string_view uri, bool activated,
                       const std::function<bool(std::string_view scheme)>& has_handler) {
    const std::string scheme = scheme_of(uri);
    const bool asked = activated || request == Request::menu;
    // Only a navigation can stay in the view, and it does so with or without a gesture. For other
    // kinds of request an empty or kept scheme is ignored below, while http(s) can still be handed
    // off.
    if (request == Request::navigation &&
        (scheme.empty() || is_http(scheme) || never_handed_off(scheme)))
        return Handoff::stay;
    if (!asked || scheme.empty() || never_handed_off(scheme)) return Handoff::ignore;
    // Comes before the handler lookup, so a refused address is reported as refused even if no
    // program would open it.
    if (!may_hand_over(uri)) return Handoff::refuse;
    // http(s) is handed off without asking has_handler; for other schemes a missing program is
    // reported before any question is asked.
    if (is_http(scheme)) return Handoff::hand_off;
    if (!has_handler(scheme)) return Handoff::no_program;
    return goes_without_asking(scheme) ? Handoff::hand_off : Handoff::ask;
}

bool uses_activation(Handoff handoff) noexcept {
    // refuse, no_program and ask count as well: a gesture is spent even when the address has not
    // gone to a program.
    return handoff != Handoff::stay && handoff != Handoff::ignore;
}

Handoff decide_page_request(Request request, std::string_view uri, bool page_gesture,
                            activation::UserActivation& activation,
                            activation::Clock::time_point now,
                            const std::function<bool(std::string_view scheme)>& has_handler) {
    // A menu choice is itself the user's request, so it neither needs the page's activation nor
    // spends it.
    if (request == Request::menu) return decide_handoff(request, uri, true, has_handler);
    // Both are required: the request must come from a gesture, and the activation must still be
    // live at now.
    const bool activated = page_gesture && activation.live(now);
    const Handoff handoff = decide_handoff(request, uri, activated, has_handler);
    // Spent only after the decision, which rests on the state before it. A navigation that stays
    // or a request that is ignored leaves the activation for a later one.
    if (uses_activation(handoff)) activation.consume(now);
    return handoff;
}

std::string no_program_text(std::string_view scheme) {
    // TRANSLATORS: %s is the address's scheme, as "mailto".
    return i18n::format(_("No program on this computer opens \u201c%s:\u201d addresses."),
                        {scheme});
}

std::string open_question(std::string_view program) {
    // TRANSLATORS: the bar that asks before a link goes to another program;
    // %s is the program's name as the desktop gives it ("Help").
    return i18n::format(_("Open this link with %s?"), {program});
}

// Keeps at most `most` code points and puts the ellipsis on top of them: with 3, "abcd" becomes
// "abc" and the ellipsis, while "abc" comes back unchanged.
std::string shortened(std::string_view text, std::size_t most) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Count the first byte of each UTF-8 sequence only.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // i is at the first byte of a sequence here, so the cut cannot split a character's bytes.
        // Testing before counting means a text of exactly `most` code points does not get an
        // ellipsis.
        if (count == most) return std::string(text.substr(0, i)) + "\u2026";
        ++count;
    }
    return std::string(text);
}

}  // namespace morvik::links
