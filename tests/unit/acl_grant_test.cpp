/*
 * Checks how permission references in the catalogue turn into command keys of the form
 * plugin:family|command. One half calls expand directly and compares its allowed and denied lists,
 * from the whole of core:default down to single permissions, nested sets and unknown names. The
 * other half builds the grant table from the same catalogue and requires it to hold the same keys
 * as the hand-written list. Because the lists are compared as vectors, order and duplicates count
 * as much as content.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acl/catalogue.hpp"
#include "common/panic.hpp"

namespace morvik::acl {
namespace {

// Written out by hand: the expansion must reproduce exactly these keys.
const std::vector<std::string> granted_keys{
    "plugin:app|bundle_type",
    "plugin:app|corva_version",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|version",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|theme",
    "plugin:window|title",
};

TEST(AclGrant, CoreDefaultExpandsToExactlyTheGrantedKeys) {
    // The count guards the hand-written list itself: a line lost or added by accident stops the
    // test here, before the long vector comparison is printed.
    ASSERT_EQ(granted_keys.size(), 88u);
    const Expansion expansion = expand(build_catalogue(), "core:default");
    EXPECT_EQ(expansion.allowed, granted_keys);
    EXPECT_TRUE(expansion.denied.empty());
}

TEST(AclGrant, TableGivesEachKeyOneLocalEntryForMain) {
    // No reference is passed here, so the grants come from what build_grant_table selects by
    // itself, and the comparison at the end ties that choice to the expansion of core:default.
    const GrantTable table = build_grant_table(build_catalogue());
    std::vector<std::string> keys;
    for (const auto& [key, entries] : table.allowed) {
        SCOPED_TRACE(key);
        keys.push_back(key);
        // This must be an ASSERT: it leaves the test when an entry is missing, and front() on an
        // empty vector would be undefined.
        ASSERT_EQ(entries.size(), 1u);
        const GrantEntry& entry = entries.front();
        EXPECT_TRUE(std::holds_alternative<LocalContext>(entry.context));
        // The whole pattern list is compared, so a second pattern beside main fails just as a
        // missing one does.
        EXPECT_EQ(entry.window_patterns, std::vector<std::string>{"main"});
        EXPECT_TRUE(entry.webview_patterns.empty());
        EXPECT_FALSE(entry.scope_id.has_value());
    }
    // The keys were gathered in the table's iteration order, so this holds only while the table
    // yields them in the same ascending order as the list.
    EXPECT_EQ(keys, granted_keys);
    EXPECT_TRUE(table.denied.empty());
    EXPECT_TRUE(table.command_scopes.empty());
    EXPECT_TRUE(table.global_scopes.empty());
    EXPECT_FALSE(table.check_app_commands);
}

TEST(AclGrant, ExpansionOfSingleReferences) {
    struct Case {
        std::string reference;
        std::vector<std::string> allowed, denied;
    };
    // Each case states both lists, so a deny reference must also leave allowed empty. The core:
    // prefix does not reach the key: core:resources:default gives plugin:resources|close.
    const std::vector<Case> cases{
        {"core:window:deny-set-title", {}, {"plugin:window|set_title"}},
        {"core:window:allow-set-always-on-top", {"plugin:window|set_always_on_top"}, {}},
        {"core:resources:default", {"plugin:resources|close"}, {}},
        {"core:event:default",
         {"plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen",
          "plugin:event|unlisten"},
         {}},
        // A manifest without the core: prefix names its family as it is.
        {"log:default", {"plugin:log|log"}, {}},
    };
    const Catalogue catalogue = build_catalogue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const Expansion expansion = expand(catalogue, c.reference);
        EXPECT_EQ(expansion.allowed, c.allowed);
        EXPECT_EQ(expansion.denied, c.denied);
    }
}

TEST(AclGrant, NamedSetsAreFollowedAndCyclesEnd) {
    // A small catalogue built by hand gives two sets that name each other, which would recurse
    // without end if expansion did not remember the sets it has entered.
    Catalogue catalogue;
    Manifest& m = catalogue["core:x"];
    m.permissions["allow-a"] = Permission{"allow-a", {}, {"a"}, {}, {}, {}};
    m.permissions["deny-b"] = Permission{"deny-b", {}, {}, {"b"}, {}, {}};
    // Following default leads to two, then to one, which yields allow-a and names two again. That
    // second visit must add nothing, so a appears once in the result although one is also
    // reachable through core:x:one.
    m.sets["one"] = PermissionSet{"one", "", {"allow-a", "two"}};
    // Members may be bare names, looked up in the same manifest, or full references such as
    // core:x:one, and both forms have to reach the same set.
    m.sets["two"] = PermissionSet{"two", "", {"one", "deny-b", "core:x:one"}};
    m.default_set = PermissionSet{"default", "", {"two"}};

    const Expansion expansion = expand(catalogue, "core:x:default");
    EXPECT_EQ(expansion.allowed, std::vector<std::string>{"plugin:x|a"});
    EXPECT_EQ(expansion.denied, std::vector<std::string>{"plugin:x|b"});
}

TEST(AclGrant, UnknownReferencesAreFatal) {
    const Catalogue catalogue = build_catalogue();
    // Three ways to fail: a manifest that does not exist, a known manifest without that
    // permission, and a bare name that has no manifest in front of it.
    for (const char* reference : {"core:nowhere:default", "core:window:allow-fly", "default"}) {
        SCOPED_TRACE(reference);
        EXPECT_THROW((void)expand(catalogue, reference), Panic);
    }
}

}  // namespace
}  // namespace morvik::acl
