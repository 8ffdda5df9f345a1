/*
 * Builds the HTML of the page that stands in for the dashboard. error_page_html takes the
 * translated words from page_text, adds the retry and error values, and hands them as named
 * strings to fill, which puts them into the embedded page. Escaping happens in fill alone, so the
 * values must arrive there as raw text; one escaped earlier would show its entities to the user.
 */
#include "recovery/error_page.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "i18n/locale.hpp"
#include "i18n/translate.hpp"
#include "recovery/page_texts.hpp"

namespace morvik::recovery {
namespace {

// These names are fixed and not translated, and two differ from their enumerators:
// used_too_much_memory gives "too-much-memory" and proxy_unreachable gives "proxy". The switch has
// no default, so a compiler that checks enum switches can point out a new kind; the return after
// it covers a value outside the enum.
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
        case PageKind::proxy_unreachable:
            return "proxy";
        case PageKind::too_many_redirects:
            return "too-many-redirects";
    }
    return "unreachable";
}

// Writes `page` with each {{NAME}} replaced by the escaped value of that name.
std::string fill(std::string_view page,
                 const std::vector<std::pair<std::string_view, std::string>>& values) {
    std::string out;
    out.reserve(page.size() + 512);
    // Each round consumes `page` from the front up to the end of one placeholder. Inserted values
    // go straight to `out` and are not searched again, so an error message that contains {{CODE}}
    // is shown as those characters and not replaced.
    while (true) {
        const auto open = page.find("{{");
        if (open == std::string_view::npos) break;
        const auto close = page.find("}}", open + 2);
        // An opening without a closing ends the search; the append after the loop then copies the
        // rest, braces included.
        if (close == std::string_view::npos) break;
        out.append(page.substr(0, open));
        const auto name = page.substr(open + 2, close - open - 2);
        bool known = false;
        for (const auto& [key, value] : values) {
            // Names must match exactly, spaces included, and the first entry with the name wins.
            if (key != name) continue;
            out.append(escape_html(value));
            known = true;
            break;
        }
        // An unknown name is copied with its braces, so a misspelt placeholder shows up in the
        // page.
        if (!known) out.append(page.substr(open, close + 2 - open));
        page.remove_prefix(close + 2);
    }
    out.append(page);
    return out;
}

// Cuts what the network or the page wrote to details_length bytes, at a
// character's start.
std::string cut(std::string_view text) {
    if (text.size() <= details_length) return std::string(text);
    // The text is longer than details_length here, so text[end] can be read. Bytes of the form
    // 10xxxxxx continue a UTF-8 character, and the loop steps back over them: with a three-byte
    // character at bytes 2046 to 2048, `end` goes from 2048 to 2046 and the whole character is
    // dropped.
    std::size_t end = details_length;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) --end;
    // The ellipsis comes on top of the limit, so a cut text can be slightly longer than
    // details_length.
    return std::string(text.substr(0, end)) + "\u2026";
}

}  // namespace

// The host goes into the sentences unescaped, so whoever writes the result into HTML has to escape
// it, as fill does. The sentences are translated whole, with %s in them, because the place of the
// name differs between languages.
PageText page_text(PageKind kind, std::string_view host) {
    // An address without a host (file:, mailto:) is not named.
    // TRANSLATORS: takes the place of a host name in the pages' sentences
    // when the address has none.
    const std::string name = host.empty() ? std::string(_("this address")) : std::string(host);
    const std::string try_again = _("Try again");
    // TRANSLATORS: in the pages' sentences, %s is a host name
    // ("dashboard.example.com") or "this address".
    switch (kind) {
        case PageKind::offline:
            return {_("You are offline"),
                    i18n::format(_("Morvik cannot reach %s without a network connection. It "
                                   "loads the page as soon as the network is back."),
                                 {name}),
                    try_again};
        case PageKind::unreachable:
            return {i18n::format(_("Morvik cannot reach %s"), {name}),
                    _("Its server does not answer. Morvik keeps trying and loads the page as soon "
                      "as it answers."),
                    try_again};
        case PageKind::not_secure:
            return {i18n::format(_("The connection to %s is not secure"), {name}),
                    _("Its certificate cannot be trusted, so Morvik will not load the dashboard "
                      "from it. A network that asks you to sign in first, or a wrong clock on "
                      "this computer, can cause this."),
                    try_again};
        case PageKind::crashed:
            return {_("The dashboard stopped unexpectedly"),
                    i18n::format(_("The page from %s stopped working, so Morvik did not reload "
                                   "it again by itself."),
                                 {name}),
                    try_again};
        case PageKind::used_too_much_memory:
            return {_("The dashboard used too much memory and was stopped"),
                    i18n::format(_("The page from %s kept taking memory until it reached the "
                                   "limit Morvik sets, so Morvik stopped it before the rest of "
                                   "this computer slowed down. Reload loads the dashboard again."),
                                 {name}),
                    _("Reload")};
        case PageKind::cannot_show:
            return {
                _("Morvik cannot show this page"),
                i18n::format(_("%s sent an answer that Morvik cannot show in its window."), {name}),
                try_again};
        case PageKind::too_many_redirects:
            return {i18n::format(_("%s redirects too many times"), {name}),
                    _("The server keeps sending Morvik on from one address to another, so "
                      "Morvik stopped following it. This usually lasts until the server is "
                      "fixed."),
                    try_again};
        case PageKind::proxy_unreachable:
            // TRANSLATORS: %s is the proxy server's host and port
            // ("proxy.example.com:3128").
            return {i18n::format(_("The proxy server at %s did not answer"), {name}),
                    _("Morvik reaches the dashboard through this proxy server. It keeps trying "
                      "and loads the page as soon as the proxy answers."),
                    try_again};
    }
    // Reached only by a value outside the enum, which gets three empty strings.
    return {};
}

// No wait gives an empty string, while a wait of zero still gives a sentence with 0 in it.
std::string retry_status(std::optional<std::chrono::seconds> retry_in) {
    if (!retry_in) return {};
    // TRANSLATORS: Morvik's page before it retries by itself; %s is a number
    // of seconds.
    return i18n::format(_("Trying again in %s s"), {std::to_string(retry_in->count())});
}

std::string retry_at_text(std::time_t at) {
    // TRANSLATORS: Morvik's page before it retries by itself; %s is the time
    // of day it will, as the user's locale writes one ("18:08:06").
    return i18n::format(_("Trying again at %s"), {i18n::clock_time(at)});
}

std::string reloaded_after_crash_text() {
    return _("The dashboard stopped unexpectedly and was loaded again.");
}

std::string error_page_html(PageKind kind, std::string_view host,
                            std::optional<std::chrono::seconds> retry_in, std::time_t now,
                            const std::optional<TechnicalDetails>& details) {
    // Not const, because its three strings are moved into the value list below; nothing may read
    // them after that.
    auto text = page_text(kind, host);
    // A wait of zero names no later time: RETRY_AT stays empty, while RETRY_SECONDS and STATUS
    // still carry the 0. With 5 s and a `now` of 18:08:00, RETRY_AT names 18:08:05.
    const bool retries = retry_in && retry_in->count() > 0;
    // Without details the defaults fill the lines, so CODE reads "0" although there was no error
    // code. The empty DETAILS value is what tells this case from an error whose code is 0.
    const TechnicalDetails shown = details.value_or(TechnicalDetails{});
    // The address, domain and message are cut while still raw and escaped afterwards by fill. The
    // other way round, a cut could land inside an entity such as &amp; and leave half of it in the
    // page.
    return fill(embedded::error_page,
                {
                    // TRANSLATORS: the disclosure on Morvik's page that shows
                    // what the error said, and the names of its lines.
                    {"DETAILS", details ? _("Technical details") : ""},
                    {"ADDRESS_LABEL", _("Address")},
                    {"DOMAIN_LABEL", _("Error domain")},
                    {"CODE_LABEL", _("Error code")},
                    {"MESSAGE_LABEL", _("Message")},
                    {"TIME_LABEL", _("Time")},
                    {"ADDRESS", cut(shown.address)},
                    {"DOMAIN", cut(shown.domain)},
                    {"CODE", std::to_string(shown.code)},
                    {"MESSAGE", cut(shown.message)},
                    {"TIME", details ? i18n::clock_time(shown.when) : ""},
                    {"LANG", i18n::page_language()},
                    {"DIR", i18n::right_to_left() ? "rtl" : "ltr"},
                    {"KIND", std::string(kind_name(kind))},
                    {"HEADING", std::move(text.heading)},
                    {"DETAIL", std::move(text.detail)},
                    {"RETRY_SECONDS", retry_in ? std::to_string(retry_in->count()) : ""},
                    {"STATUS", retry_status(retry_in)},
                    {"RETRY_AT", retries ? retry_at_text(now + retry_in->count()) : ""},
                    // TRANSLATORS: Morvik's page while it retries by itself.
                    {"RETRYING", _("Trying again\u2026")},
                    {"BUTTON", std::move(text.button)},
                });
}

// Works byte by byte, which is enough for UTF-8: the bytes of its longer characters never equal
// one of these ASCII characters, so they pass unchanged. Running it twice is not harmless, since
// "&" becomes "&amp;" and then "&amp;amp;".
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
            // Both kinds of quote are replaced, so a value can stand in an attribute quoted either
            // way.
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
