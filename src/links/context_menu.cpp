/*
 * Decides what becomes of each of WebKit's context-menu items and which of them get a name of
 * Morvik's own. menu_fate depends on the item and its address's scheme alone, and an address that
 * does not parse is treated like a missing one, since scheme_of returns an empty string for both.
 */
#include "links/context_menu.hpp"

#include <string>

#include "i18n/translate.hpp"
#include "links/handoff.hpp"

namespace morvik::links {
namespace {

bool is_http(const std::string& scheme) noexcept {
    return scheme == "http" || scheme == "https";
}

}  // namespace

MenuFate menu_fate(MenuItem item, std::string_view uri) {
    const std::string scheme = scheme_of(uri);
    switch (item) {
        case MenuItem::open_link:
            // Web addresses and the kept schemes stay with the web view; only another scheme, such
            // as "mailto", is handed off.
            return scheme.empty() || is_http(scheme) || never_handed_off(scheme)
                       ? MenuFate::keep
                       : MenuFate::hand_off;
        case MenuItem::open_link_in_new_window:
        case MenuItem::open_image_in_new_window:
        case MenuItem::open_video_in_new_window:
        case MenuItem::open_audio_in_new_window:
            return is_http(scheme) ? MenuFate::hand_off : MenuFate::remove;
        case MenuItem::download_link:
        case MenuItem::download_image:
        case MenuItem::download_video:
        case MenuItem::download_audio:
            // Unlike the new-window items, a download is not limited to http(s): an address that
            // parses is enough.
            return scheme.empty() ? MenuFate::remove : MenuFate::download;
        case MenuItem::open_frame_in_new_window:
        case MenuItem::inspect_element:
        case MenuItem::ignore_spelling:
        case MenuItem::learn_spelling:
        case MenuItem::no_guesses_found:
            return MenuFate::remove;
        case MenuItem::other:
            return MenuFate::keep;
    }
    // Reached only by a value that is none of the enumerators.
    return MenuFate::keep;
}

const char* menu_label(MenuItem item) noexcept {
    switch (item) {
        case MenuItem::open_link_in_new_window:
            // N_ only marks the text for xgettext, so the caller has to translate the returned
            // name before showing it.
            return N_("Open Link in Browser");
        case MenuItem::open_image_in_new_window:
            return N_("Open Image in Browser");
        case MenuItem::open_video_in_new_window:
            return N_("Open Video in Browser");
        case MenuItem::open_audio_in_new_window:
            return N_("Open Audio in Browser");
        default:
            return nullptr;
    }
}

}  // namespace morvik::links
