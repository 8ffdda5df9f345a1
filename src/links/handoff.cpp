#include "links/handoff.hpp"

#include "i18n/translate.hpp"

#include <array>

#include "common/page_names.hpp"
#include "common/url.hpp"

namespace morvik::links {
namespace {

bool is_http(std::string_view scheme) noexcept {
    return scheme == "http" || scheme == "https";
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

std::string scheme_of(std::string_view uri) {
    auto url = Url::parse(uri);
    return url ? std::string(url->scheme()) : std::string();
}

Handoff decide_handoff(Request request, std::string_view uri, bool user_gesture,
                       const std::function<bool(std::string_view scheme)>& has_handler) {
    const std::string scheme = scheme_of(uri);
    const bool asked = user_gesture || request == Request::menu;
    if (request == Request::navigation &&
        (scheme.empty() || is_http(scheme) || never_handed_off(scheme)))
        return Handoff::stay;
    if (!asked || scheme.empty() || never_handed_off(scheme)) return Handoff::ignore;
    if (is_http(scheme)) return Handoff::hand_off;
    return has_handler(scheme) ? Handoff::hand_off : Handoff::no_program;
}

std::string no_program_text(std::string_view scheme) {
    // TRANSLATORS: %s is the address's scheme, as "mailto".
    return i18n::format(_("No program on this computer opens \u201c%s:\u201d addresses."),
                        {scheme});
}

}  // namespace morvik::links
