/*
 * Builds the HTML of the page shown when the dashboard cannot be. error_page_html gathers the
 * wording from page_text, the kind's name and the retry status, and fill puts them into the
 * embedded template. Text stays unescaped until fill, which escapes each value once as it goes in,
 * so the functions before it must hand over plain text.
 */
#include "recovery/error_page.hpp"

#include <array>
#include <utility>

#include "recovery/page_texts.hpp"

namespace morvik::recovery {
namespace {

// These names go into the template's KIND placeholder, so a change here has to be matched by
// whatever in the page relies on them.
std::string_view kind_name(PageKind kind) {
    switch (kind) {
        case PageKind::offline:
            return "offline";
        case PageKind::unreachable:
            return "unreachable";
        case PageKind::not_secure:
            return "not-secure";
        case PageKind::crashed:
            return "crashed";
        case PageKind::used_too_much_memory:
            return "too-much-memory";
        case PageKind::cannot_show:
            return "cannot-show";
    }
    // Reached only by a value outside the enumeration; the switch has no default, which lets a
    // compiler warn when a new kind is not handled.
    return "unreachable";
}

// Writes `page` with each {{NAME}} replaced by the escaped value of that name.
std::string fill(std::string_view page,
                 const std::array<std::pair<std::string_view, std::string>, 6>& values) {
    std::string out;
    out.reserve(page.size() + 512);
    // Each round copies the text before one placeholder, then its value, and cuts both off the
    // front of `page`. With "a{{KIND}}b", open is 1 and close is 7, so the name is the 4
    // characters from 3, and "b" is left for the next round. Inserted values go to `out` and are
    // never searched, so a host containing "{{" cannot pull in another value.
    while (true) {
        const auto open = page.find("{{");
        if (open == std::string_view::npos) break;
        const auto close = page.find("}}", open + 2);
        // An opening pair with no closing one ends the search, and the rest of the page is copied
        // as it stands.
        if (close == std::string_view::npos) break;
        out.append(page.substr(0, open));
        const auto name = page.substr(open + 2, close - open - 2);
        bool known = false;
        for (const auto& [key, value] : values) {
            if (key != name) continue;
            out.append(escape_html(value));
            known = true;
            break;
        }
        // An unknown name stays in the output with its braces, so a misspelt placeholder shows up
        // in the page instead of vanishing.
        if (!known) out.append(page.substr(open, close + 2 - open));
        page.remove_prefix(close + 2);
    }
    out.append(page);
    return out;
}

}  // namespace

// The host goes into the heading or the detail unescaped; a caller that puts these texts into HTML
// without fill has to escape them itself.
PageText page_text(PageKind kind, std::string_view host) {
    // An address without a host (file:, mailto:) is not named.
    const std::string name = host.empty() ? std::string("this address") : std::string(host);
    const std::string try_again = "Try again";
    switch (kind) {
        case PageKind::offline:
            return {"You are offline",
                    "Morvik cannot reach " + name +
                        " without a network connection. It loads the page as soon as the "
                        "network is back.",
                    try_again};
        case PageKind::unreachable:
            return {"Morvik cannot reach " + name,
                    "Its server does not answer. Morvik keeps trying and loads the page as soon "
                    "as it answers.",
                    try_again};
        case PageKind::not_secure:
            return {"The connection to " + name + " is not secure",
                    "Its certificate cannot be trusted, so Morvik will not load the dashboard "
                    "from it. A network that asks you to sign in first, or a wrong clock on "
                    "this computer, can cause this.",
                    try_again};
        case PageKind::crashed:
            return {"The dashboard stopped unexpectedly",
                    "The page from " + name +
                        " stopped working, so Morvik did not reload it again by itself.",
                    try_again};
        case PageKind::used_too_much_memory:
            return {"The dashboard used too much memory and was stopped",
                    "The page from " + name +
                        " kept taking memory until it reached the limit Morvik sets, so Morvik "
                        "stopped it before the rest of this computer slowed down. Reload loads "
                        "the dashboard again.",
                    "Reload"};
        case PageKind::cannot_show:
            return {"Morvik cannot show this page",
                    "What came from " + name + " is not a page that Morvik shows in its window.",
                    try_again};
    }
    return {};
}

// Without a planned retry the status is empty; with 90 seconds it reads "Trying again in 90 s".
std::string retry_status(std::optional<std::chrono::seconds> retry_in) {
    if (!retry_in) return {};
    return "Trying again in " + std::to_string(retry_in->count()) + " s";
}

std::string error_page_html(PageKind kind, std::string_view host,
                            std::optional<std::chrono::seconds> retry_in) {
    auto text = page_text(kind, host);
    // The keys must match the template's placeholders letter for letter. The array type fixes
    // their number at six, so a further placeholder also needs the size in fill's signature
    // changed.
    return fill(embedded::error_page,
                {{
                    {"KIND", std::string(kind_name(kind))},
                    {"HEADING", std::move(text.heading)},
                    {"DETAIL", std::move(text.detail)},
                    {"RETRY_SECONDS", retry_in ? std::to_string(retry_in->count()) : ""},
                    {"STATUS", retry_status(retry_in)},
                    {"BUTTON", std::move(text.button)},
                }});
}

// Works in one pass over the input, so the ampersands it writes are not escaped again: "a<b"
// becomes "a&lt;b". Text that is already escaped would be escaped a second time. Both kinds of
// quote are covered, so a value can also stand inside a quoted attribute.
std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace morvik::recovery
