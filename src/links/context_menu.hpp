#pragma once

#include <string_view>

namespace morvik::links {

// The context-menu items WebKit offers that Morvik does not keep as they are.
enum class MenuItem {
    open_link,
    open_link_in_new_window,
    open_image_in_new_window,
    open_video_in_new_window,
    open_audio_in_new_window,
    open_frame_in_new_window,
    download_link,
    download_image,
    download_video,
    download_audio,
    inspect_element,
    // Spell checking's items that do nothing here: no word is ever learnt
    // or ignored, and a greyed "No Guesses Found".
    ignore_spelling,
    learn_spelling,
    no_guesses_found,
    other,
};

enum class MenuFate {
    keep,
    // The item's address goes to the desktop's program for it.
    hand_off,
    // The item downloads as the user's own request (no question asked).
    download,
    remove,
};

// No item does nothing: Morvik opens no second window, so the new-window
// items send their address to the desktop's browser, and the ones whose
// address is not http(s) (or that name no address, as a frame's) go. "Open
// Link" on an address the web view cannot show sends it to its program, as a
// click would. Downloads are the user's own. The inspector is never offered.
// `uri` is the link's, image's or media's address, empty when there is none.
MenuFate menu_fate(MenuItem item, std::string_view uri);

// The name of Morvik's own item in place of `item`, untranslated, for the
// items named for what they do here ("Open Link in Browser" for WebKit's
// "Open Link in New Window"); null keeps WebKit's name.
const char* menu_label(MenuItem item) noexcept;

}  // namespace morvik::links
