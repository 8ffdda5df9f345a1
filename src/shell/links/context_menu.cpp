/*
 * Rewrites WebKit's context menu before it is shown, so that items reaching beyond the page do
 * what Morvik decides. Each item is paired with the address under the pointer and given a fate:
 * kept, removed, or replaced in its place by an item with an action of Morvik's. That action owns
 * the data its choice needs, so it still works after the signal handler has returned. Choosing it
 * starts a download or goes through the hand-off decision.
 */
#include "shell/links/context_menu.hpp"

#include <memory>
#include <string>
#include <vector>

#include "i18n/translate.hpp"
#include "links/context_menu.hpp"
#include "links/handoff.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/compat.hpp"
#include "shell/common/desktop.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/downloads/downloads.hpp"
#include "shell/links/handoff.hpp"

namespace morvik::shell {
namespace {

// Separators and items without a stock action have no case here and come out as `other`, so
// menu_fate judges them too, with an empty address.
links::MenuItem item_of(WebKitContextMenuAction action) {
    using links::MenuItem;
    switch (action) {
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
            return MenuItem::open_link;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
            return MenuItem::open_link_in_new_window;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
            return MenuItem::open_image_in_new_window;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
            return MenuItem::open_video_in_new_window;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
            return MenuItem::open_audio_in_new_window;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
            return MenuItem::open_frame_in_new_window;
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
            return MenuItem::download_link;
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
            return MenuItem::download_image;
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
            return MenuItem::download_video;
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
            return MenuItem::download_audio;
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
            return MenuItem::inspect_element;
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
            return MenuItem::ignore_spelling;
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
            return MenuItem::learn_spelling;
        case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
            return MenuItem::no_guesses_found;
        default:
            return MenuItem::other;
    }
}

// The address an item is about, from what is under the pointer.
std::string uri_for(links::MenuItem item, WebKitHitTestResult* hit) {
    using links::MenuItem;
    // Points into the hit test result, which keeps ownership; the return below makes the copy that
    // outlives it.
    const char* uri = nullptr;
    switch (item) {
        case MenuItem::open_link:
        case MenuItem::open_link_in_new_window:
        case MenuItem::download_link:
            uri = webkit_hit_test_result_get_link_uri(hit);
            break;
        case MenuItem::open_image_in_new_window:
        case MenuItem::download_image:
            uri = webkit_hit_test_result_get_image_uri(hit);
            break;
        // WebKit has one media address for video and audio alike.
        case MenuItem::open_video_in_new_window:
        case MenuItem::open_audio_in_new_window:
        case MenuItem::download_video:
        case MenuItem::download_audio:
            uri = webkit_hit_test_result_get_media_uri(hit);
            break;
        // The hit test result offers no address for a frame, and the others are not about one.
        // With no default in this switch, a compiler that warns about unhandled values points here
        // when MenuItem grows.
        case MenuItem::open_frame_in_new_window:
        case MenuItem::inspect_element:
        case MenuItem::ignore_spelling:
        case MenuItem::learn_spelling:
        case MenuItem::no_guesses_found:
        case MenuItem::other:
            break;
    }
    // WebKit returns null when nothing of that kind is under the pointer, and a std::string must
    // not be built from null.
    return uri ? uri : "";
}

// What one of Morvik's own items does when chosen. GLib frees it with the
// item's action.
struct MenuChoice {
    // A reference of its own, so the web view outlasts the action that may still be chosen.
    GObjectPtr<WebKitWebView> view;
    links::MenuFate fate;
    std::string uri;
};

// Only replaced items get here, so the fate is neither keep nor remove: what is not a download is
// a hand-off. The hand-off is decided when the item is chosen, not when the menu is built, so it
// goes by the programs the desktop has at that moment.
void on_choice(GSimpleAction*, GVariant*, gpointer data) {
    const auto& choice = *static_cast<MenuChoice*>(data);
    WebKitWebView* view = choice.view.get();
    if (choice.fate == links::MenuFate::download) {
        download_for_user(view, choice.uri);
        return;
    }
    carry_out(view,
              links::decide_handoff(links::Request::menu, choice.uri, true, desktop_handles_scheme),
              choice.uri);
}

// WebKit finds a chosen item's action by its name: each needs its own.
WebKitContextMenuItem* own_item(WebKitWebView* view, WebKitContextMenuItem* stock,
                                links::MenuItem which, links::MenuFate fate, std::string uri,
                                std::size_t position) {
    // The caller raises `position` after each item it makes, so no two names in one menu are the
    // same.
    const std::string name = "morvik-menu-choice-" + std::to_string(position);
    const char* own_label = links::menu_label(which);
    // Where menu_label has no text of its own, the replacement keeps the stock item's label.
    const std::string label = own_label ? _(own_label) : stock_item_label(stock);
    GObjectPtr<GSimpleAction> action(g_simple_action_new(name.c_str(), nullptr));
    auto choice = std::make_unique<MenuChoice>(
        MenuChoice{GObjectPtr<WebKitWebView>::retain(view), fate, std::move(uri)});
    // The signal connection takes over `choice`. GLib calls the second function when the handler
    // goes away, at the latest with the action, and that frees it whether or not the item was
    // chosen.
    g_signal_connect_data(
        action.get(), "activate", G_CALLBACK(guarded<on_choice>), choice.release(),
        [](gpointer data, GClosure*) {
            std::unique_ptr<MenuChoice> owned(static_cast<MenuChoice*>(data));
        },
        GConnectFlags{});
    // The menu item holds its own reference to the action, which therefore survives `action` going
    // out of scope.
    return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label.c_str(),
                                                     nullptr);
}

// Separators left at either end, or next to each other, by removed items.
void tidy_separators(WebKitContextMenu* menu) {
    // Starting with true makes a separator at the very top count as one that follows another, so
    // it is dropped as well.
    bool previous_separator = true;
    std::vector<WebKitContextMenuItem*> extra;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
        const bool separator = webkit_context_menu_item_is_separator(item);
        if (separator && previous_separator) extra.push_back(item);
        previous_separator = separator;
    }
    if (WebKitContextMenuItem* last = webkit_context_menu_last(menu);
        last && webkit_context_menu_item_is_separator(last) &&
        (extra.empty() || extra.back() != last))
        extra.push_back(last);
    // Removed only after the walk, because removing an item changes the list being walked.
    for (auto* item : extra) webkit_context_menu_remove(menu, item);
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer) {
    // A copy of the list, since the loop below inserts into the menu and removes from it.
    std::vector<WebKitContextMenuItem*> items;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next)
        items.push_back(WEBKIT_CONTEXT_MENU_ITEM(l->data));
    // `position` is the place in the menu as it is being rebuilt, not in `items`. With three items
    // of which the first is kept, the second removed and the third replaced, it goes 0, 1, 1, 2:
    // the replacement is inserted at 1, just before the third item, which is then removed.
    for (std::size_t position = 0; auto* item : items) {
        const auto which = item_of(webkit_context_menu_item_get_stock_action(item));
        const auto uri = uri_for(which, hit);
        const auto fate = links::menu_fate(which, uri);
        if (fate == links::MenuFate::keep) {
            ++position;
            continue;
        }
        if (fate != links::MenuFate::remove) {
            // The replacement goes in before the stock item comes out, because own_item may still
            // read the stock item's label.
            webkit_context_menu_insert(menu, own_item(view, item, which, fate, uri, position),
                                       static_cast<gint>(position));
            ++position;
        }
        webkit_context_menu_remove(menu, item);
    }
    tidy_separators(menu);
    // FALSE: WebKit shows the menu as it now is.
    return FALSE;
}

}  // namespace

void connect_context_menu(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(guarded<on_context_menu>), nullptr);
}

}  // namespace morvik::shell
