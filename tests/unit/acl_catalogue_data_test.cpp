// The catalogue's content, written out here as data: every family's commands
// and every default set in its stored order. The family registry takes its
// command names from the catalogue, so a command dropped or renamed there
// would silently vanish from the bridge; these tables catch it.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acl/catalogue.hpp"

namespace morvik::acl {
namespace {

// One row of expectations and, at the same time, the parameter of one run of the CatalogueData
// tests. The key is looked up in the built catalogue, so it has to be the manifest's full key,
// such as "core:app". Default members are permission names within the same manifest, except in the
// "core" row, whose members name the default sets of other manifests.
struct ManifestData {
    std::string key;
    // The family's commands, in the byte order of their permission names.
    std::vector<std::string> commands;
    // The default set's members, in their stored order.
    std::vector<std::string> default_members;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ManifestData. Without it a failing run would print the parameter as raw bytes instead of its
// key.
void PrintTo(const ManifestData& data, std::ostream* out) {
    *out << data.key;
}

// Holds the rows in the byte order of their keys, because TablesCoverEveryManifest compares them
// with the catalogue's own iteration order. The same rows feed the parameterized tests.
const std::vector<ManifestData>& manifests() {
    // A new command goes at its sorted place in the commands, where a name comes before a longer
    // one that starts with it: "set_icon" stands before "set_icon_as_template". If it is also in
    // the default set, its permission goes into the second list at its stored position, which is
    // not sorted: core:event starts with "allow-listen", not "allow-emit". The counts in the
    // ManifestSizes test change along with these rows.
    static const std::vector<ManifestData> data{
        {"core",
         {},
         {
             "core:path:default",
             "core:event:default",
             "core:window:default",
             "core:webview:default",
             "core:app:default",
             "core:image:default",
             "core:resources:default",
             "core:menu:default",
             "core:tray:default",
         }},
        {"core:app",
         {
             "app_hide",
             "app_show",
             "bundle_type",
             "corva_version",
             "default_window_icon",
             "fetch_data_store_identifiers",
             "identifier",
             "name",
             "register_listener",
             "remove_data_store",
             "remove_listener",
             "set_app_theme",
             "set_dock_visibility",
             "version",
         },
         {
             "allow-version",
             "allow-name",
             "allow-corva-version",
             "allow-identifier",
             "allow-bundle-type",
             "allow-register-listener",
             "allow-remove-listener",
         }},
        {"core:event",
         {
             "emit",
             "emit_to",
             "listen",
             "unlisten",
         },
         {
             "allow-listen",
             "allow-unlisten",
             "allow-emit",
             "allow-emit-to",
         }},
        {"core:image",
         {
             "from_bytes",
             "from_path",
             "new",
             "rgba",
             "size",
         },
         {
             "allow-new",
             "allow-from-bytes",
             "allow-from-path",
             "allow-rgba",
             "allow-size",
         }},
        {"core:menu",
         {
             "append",
             "create_default",
             "get",
             "insert",
             "is_checked",
             "is_enabled",
             "items",
             "new",
             "popup",
             "prepend",
             "remove",
             "remove_at",
             "set_accelerator",
             "set_as_app_menu",
             "set_as_help_menu_for_nsapp",
             "set_as_window_menu",
             "set_as_windows_menu_for_nsapp",
             "set_checked",
             "set_enabled",
             "set_icon",
             "set_text",
             "text",
         },
         {
             "allow-new",
             "allow-append",
             "allow-prepend",
             "allow-insert",
             "allow-remove",
             "allow-remove-at",
             "allow-items",
             "allow-get",
             "allow-popup",
             "allow-create-default",
             "allow-set-as-app-menu",
             "allow-set-as-window-menu",
             "allow-text",
             "allow-set-text",
             "allow-is-enabled",
             "allow-set-enabled",
             "allow-set-accelerator",
             "allow-set-as-windows-menu-for-nsapp",
             "allow-set-as-help-menu-for-nsapp",
             "allow-is-checked",
             "allow-set-checked",
             "allow-set-icon",
         }},
        {"core:path",
         {
             "basename",
             "dirname",
             "extname",
             "is_absolute",
             "join",
             "normalize",
             "resolve",
             "resolve_directory",
         },
         {
             "allow-resolve-directory",
             "allow-resolve",
             "allow-normalize",
             "allow-join",
             "allow-dirname",
             "allow-extname",
             "allow-basename",
             "allow-is-absolute",
         }},
        {"core:resources",
         {
             "close",
         },
         {
             "allow-close",
         }},
        {"core:tray",
         {
             "get_by_id",
             "new",
             "remove_by_id",
             "set_icon",
             "set_icon_as_template",
             "set_menu",
             "set_show_menu_on_left_click",
             "set_temp_dir_path",
             "set_title",
             "set_tooltip",
             "set_visible",
         },
         {
             "allow-new",
             "allow-get-by-id",
             "allow-remove-by-id",
             "allow-set-icon",
             "allow-set-menu",
             "allow-set-tooltip",
             "allow-set-title",
             "allow-set-visible",
             "allow-set-temp-dir-path",
             "allow-set-icon-as-template",
             "allow-set-show-menu-on-left-click",
         }},
        {"core:webview",
         {
             "clear_all_browsing_data",
             "create_webview",
             "create_webview_window",
             "get_all_webviews",
             "internal_toggle_devtools",
             "print",
             "reparent",
             "set_webview_auto_resize",
             "set_webview_background_color",
             "set_webview_focus",
             "set_webview_position",
             "set_webview_size",
             "set_webview_zoom",
             "webview_close",
             "webview_hide",
             "webview_position",
             "webview_show",
             "webview_size",
         },
         {
             "allow-get-all-webviews",
             "allow-webview-position",
             "allow-webview-size",
             "allow-internal-toggle-devtools",
         }},
        {"core:window",
         {
             "available_monitors",
             "center",
             "close",
             "create",
             "current_monitor",
             "cursor_position",
             "destroy",
             "get_all_windows",
             "hide",
             "inner_position",
             "inner_size",
             "internal_toggle_maximize",
             "is_always_on_top",
             "is_closable",
             "is_decorated",
             "is_enabled",
             "is_focused",
             "is_fullscreen",
             "is_maximizable",
             "is_maximized",
             "is_minimizable",
             "is_minimized",
             "is_resizable",
             "is_visible",
             "maximize",
             "minimize",
             "monitor_from_point",
             "outer_position",
             "outer_size",
             "primary_monitor",
             "request_user_attention",
             "scale_factor",
             "set_always_on_bottom",
             "set_always_on_top",
             "set_background_color",
             "set_badge_count",
             "set_badge_label",
             "set_closable",
             "set_content_protected",
             "set_cursor_grab",
             "set_cursor_icon",
             "set_cursor_position",
             "set_cursor_visible",
             "set_decorations",
             "set_effects",
             "set_enabled",
             "set_focus",
             "set_focusable",
             "set_fullscreen",
             "set_icon",
             "set_ignore_cursor_events",
             "set_max_size",
             "set_maximizable",
             "set_min_size",
             "set_minimizable",
             "set_overlay_icon",
             "set_position",
             "set_progress_bar",
             "set_resizable",
             "set_shadow",
             "set_simple_fullscreen",
             "set_size",
             "set_size_constraints",
             "set_skip_taskbar",
             "set_theme",
             "set_title",
             "set_title_bar_style",
             "set_visible_on_all_workspaces",
             "show",
             "start_dragging",
             "start_resize_dragging",
             "theme",
             "title",
             "toggle_maximize",
             "unmaximize",
             "unminimize",
         },
         {
             "allow-get-all-windows",    "allow-scale-factor",
             "allow-inner-position",     "allow-outer-position",
             "allow-inner-size",         "allow-outer-size",
             "allow-is-fullscreen",      "allow-is-minimized",
             "allow-is-maximized",       "allow-is-focused",
             "allow-is-decorated",       "allow-is-resizable",
             "allow-is-maximizable",     "allow-is-minimizable",
             "allow-is-closable",        "allow-is-visible",
             "allow-is-enabled",         "allow-title",
             "allow-current-monitor",    "allow-primary-monitor",
             "allow-monitor-from-point", "allow-available-monitors",
             "allow-cursor-position",    "allow-theme",
             "allow-is-always-on-top",   "allow-internal-toggle-maximize",
         }},
        {"log",
         {
             "log",
         },
         {
             "allow-log",
         }},
    };
    return data;
}

// Builds the catalogue once and returns the same object on every call. The tests depend on that
// when they compare an iterator from one call with end() from another, which is meaningful only
// within a single container.
const Catalogue& catalogue() {
    static const Catalogue built = build_catalogue();
    return built;
}

// Turns a command name into the part of a permission name that follows "allow-" or "deny-", so
// "remove_data_store" becomes "remove-data-store". It takes its argument by value because it edits
// the string in place; a name without underscores comes back unchanged.
std::string permission_suffix(std::string command) {
    std::replace(command.begin(), command.end(), '_', '-');
    return command;
}

// Carries no state of its own; each test body reads its row through GetParam() and the shared
// catalogue through the function above.
class CatalogueData : public testing::TestWithParam<ManifestData> {};

// Collects the commands in the order in which the permissions are stored and compares them as
// lists, so a missing, added, renamed or misplaced command fails here.
TEST_P(CatalogueData, CommandsInPermissionOrder) {
    const ManifestData& expected = GetParam();
    const auto found = catalogue().find(expected.key);
    // Has to stop the test on failure, since the loop below dereferences the iterator.
    ASSERT_NE(found, catalogue().end());
    std::vector<std::string> allowed, denied;
    // The names share a fixed prefix within each kind, so what follows the prefix decides the
    // order of the allow permissions among themselves, and likewise of the deny permissions.
    for (const auto& [name, permission] : found->second.permissions) {
        // A name without the "allow-" prefix is treated as a denial. If such a permission held
        // only an allowed command, it would add nothing to either list; the comparison of names in
        // the next test is what catches it.
        if (name.starts_with("allow-"))
            allowed.insert(allowed.end(), permission.allowed_commands.begin(),
                           permission.allowed_commands.end());
        else
            denied.insert(denied.end(), permission.denied_commands.begin(),
                          permission.denied_commands.end());
    }
    // Both lists are held against the same expectation, since each command needs one permission to
    // allow it and one to deny it. For "core" all three lists are empty.
    EXPECT_EQ(allowed, expected.commands);
    EXPECT_EQ(denied, expected.commands);
}

// Checks the pairs from the command's side: each command must have both permissions, each
// permission must name that command in the right list and leave the other list empty, and the
// manifest may hold no further permissions.
TEST_P(CatalogueData, EachCommandHasExactlyItsAllowAndDenyPermissions) {
    const ManifestData& expected = GetParam();
    // A key missing from the catalogue makes at() throw, which GoogleTest reports as a failure of
    // this run.
    const Manifest& manifest = catalogue().at(expected.key);
    std::vector<std::string> names;
    // Each command adds two expected names; "emit_to" gives "allow-emit-to" and "deny-emit-to".
    for (const auto& command : expected.commands) {
        const std::string suffix = permission_suffix(command);
        names.push_back("allow-" + suffix);
        names.push_back("deny-" + suffix);
        SCOPED_TRACE(command);
        const auto allow = manifest.permissions.find("allow-" + suffix);
        const auto deny = manifest.permissions.find("deny-" + suffix);
        // These two stop the test before the iterators are dereferenced below.
        ASSERT_NE(allow, manifest.permissions.end());
        ASSERT_NE(deny, manifest.permissions.end());
        EXPECT_EQ(allow->second.identifier, "allow-" + suffix);
        EXPECT_EQ(allow->second.allowed_commands, std::vector<std::string>{command});
        EXPECT_TRUE(allow->second.denied_commands.empty());
        EXPECT_EQ(deny->second.identifier, "deny-" + suffix);
        EXPECT_TRUE(deny->second.allowed_commands.empty());
        EXPECT_EQ(deny->second.denied_commands, std::vector<std::string>{command});
    }
    // The names were gathered in pairs, allow then deny, while the manifest yields them sorted by
    // name. For core:event that means the four "allow-" names first, then the four "deny-" names,
    // so the expected list is sorted to match.
    std::sort(names.begin(), names.end());
    std::vector<std::string> stored;
    for (const auto& [name, permission] : manifest.permissions) stored.push_back(name);
    // The loop above proves that the expected permissions exist; this equality also proves that
    // there are no others.
    EXPECT_EQ(stored, names);
}

// Compares the members as a vector, so a change of order fails even when the same permissions
// remain.
TEST_P(CatalogueData, DefaultSetInStoredOrder) {
    const ManifestData& expected = GetParam();
    const Manifest& manifest = catalogue().at(expected.key);
    // Guards the dereferences of the optional that follow.
    ASSERT_TRUE(manifest.default_set.has_value());
    EXPECT_EQ(manifest.default_set->identifier, "default");
    EXPECT_EQ(manifest.default_set->members, expected.default_members);
    // The default set is held apart from the named sets, and no manifest is expected to have a
    // named one.
    EXPECT_TRUE(manifest.sets.empty());
}

// The parameterized tests look only at keys listed in the table, so a manifest added to the
// catalogue without a row would pass them unnoticed. This comparison catches that, as well as rows
// out of order. Being a plain TEST, it runs once under the suite name "CatalogueData", while the
// others run under "Manifests/CatalogueData".
TEST(CatalogueData, TablesCoverEveryManifest) {
    std::vector<std::string> expected, stored;
    for (const auto& row : manifests()) expected.push_back(row.key);
    for (const auto& [key, manifest] : catalogue()) stored.push_back(key);
    EXPECT_EQ(stored, expected);
}

// Runs each parameterized test once per row and names the run after the manifest, so that a
// failure shows its family and not just an index.
INSTANTIATE_TEST_SUITE_P(Manifests, CatalogueData, testing::ValuesIn(manifests()),
                         [](const testing::TestParamInfo<ManifestData>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "core:app" becomes "core_app". The names must also stay
                             // distinct after the replacement, or registration fails.
                             std::string name = param.param.key;
                             std::replace(name.begin(), name.end(), ':', '_');
                             return name;
                         });

}  // namespace
}  // namespace morvik::acl
