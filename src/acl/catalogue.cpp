/*
 * Turns a static table of command names into the permission catalogue, and the catalogue into the
 * grant table that calls are checked against. build_catalogue makes an allow and a deny permission
 * for each command, plus a default set per manifest. expand follows a permission name through
 * nested sets down to command keys, and build_grant_table grants what "core:default" reaches. The
 * catalogue has to be built first, since names are resolved only when expand walks it; a name that
 * does not resolve ends in a panic there.
 */
#include "acl/catalogue.hpp"

#include <array>
#include <set>
#include <string_view>

#include "acl/grant.hpp"
#include "common/panic.hpp"

namespace morvik::acl {

namespace {

// One row per manifest: its key, the family's commands (in the byte order of
// their permission names) and the members of its default set in stored order.
// Lists are separated by single spaces.
struct ManifestRow {
    std::string_view key;
    std::string_view commands;
    // Permission names, so hyphenated and with "allow-" in front, while the commands column keeps
    // underscores. A misspelt member goes unnoticed until expand reaches it and panics.
    std::string_view default_members;
};

// The size must equal the number of rows: one row too many does not compile, but one too few
// leaves a row of empty strings, which would become a manifest with an empty key.
constexpr std::array<ManifestRow, 11> manifest_rows{{
    {"core", "",
     "core:path:default core:event:default core:window:default core:webview:default "
     "core:app:default core:image:default core:resources:default core:menu:default "
     "core:tray:default"},
    {"core:app",
     "app_hide app_show bundle_type corva_version default_window_icon "
     "fetch_data_store_identifiers identifier name register_listener remove_data_store "
     "remove_listener set_app_theme set_dock_visibility version",
     "allow-version allow-name allow-corva-version allow-identifier allow-bundle-type "
     "allow-register-listener allow-remove-listener"},
    {"core:event", "emit emit_to listen unlisten",
     "allow-listen allow-unlisten allow-emit allow-emit-to"},
    {"core:image", "from_bytes from_path new rgba size",
     "allow-new allow-from-bytes allow-from-path allow-rgba allow-size"},
    {"core:menu",
     "append create_default get insert is_checked is_enabled items new popup prepend remove "
     "remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
     "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text",
     "allow-new allow-append allow-prepend allow-insert allow-remove allow-remove-at "
     "allow-items allow-get allow-popup allow-create-default allow-set-as-app-menu "
     "allow-set-as-window-menu allow-text allow-set-text allow-is-enabled allow-set-enabled "
     "allow-set-accelerator allow-set-as-windows-menu-for-nsapp "
     "allow-set-as-help-menu-for-nsapp allow-is-checked allow-set-checked allow-set-icon"},
    {"core:path", "basename dirname extname is_absolute join normalize resolve resolve_directory",
     "allow-resolve-directory allow-resolve allow-normalize allow-join allow-dirname "
     "allow-extname allow-basename allow-is-absolute"},
    {"core:resources", "close", "allow-close"},
    {"core:tray",
     "get_by_id new remove_by_id set_icon set_icon_as_template set_menu "
     "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible",
     "allow-new allow-get-by-id allow-remove-by-id allow-set-icon allow-set-menu "
     "allow-set-tooltip allow-set-title allow-set-visible allow-set-temp-dir-path "
     "allow-set-icon-as-template allow-set-show-menu-on-left-click"},
    {"core:webview",
     "clear_all_browsing_data create_webview create_webview_window get_all_webviews "
     "internal_toggle_devtools print reparent set_webview_auto_resize "
     "set_webview_background_color set_webview_focus set_webview_position set_webview_size "
     "set_webview_zoom webview_close webview_hide webview_position webview_show webview_size",
     "allow-get-all-webviews allow-webview-position allow-webview-size "
     "allow-internal-toggle-devtools"},
    {"core:window",
     "available_monitors center close create current_monitor cursor_position destroy "
     "get_all_windows hide inner_position inner_size internal_toggle_maximize "
     "is_always_on_top is_closable is_decorated is_enabled is_focused is_fullscreen "
     "is_maximizable is_maximized is_minimizable is_minimized is_resizable is_visible "
     "maximize minimize monitor_from_point outer_position outer_size primary_monitor "
     "request_user_attention scale_factor set_always_on_bottom set_always_on_top "
     "set_background_color set_badge_count set_badge_label set_closable "
     "set_content_protected set_cursor_grab set_cursor_icon set_cursor_position "
     "set_cursor_visible set_decorations set_effects set_enabled set_focus set_focusable "
     "set_fullscreen set_icon set_ignore_cursor_events set_max_size set_maximizable "
     "set_min_size set_minimizable set_overlay_icon set_position set_progress_bar "
     "set_resizable set_shadow set_simple_fullscreen set_size set_size_constraints "
     "set_skip_taskbar set_theme set_title set_title_bar_style "
     "set_visible_on_all_workspaces show start_dragging start_resize_dragging theme title "
     "toggle_maximize unmaximize unminimize",
     "allow-get-all-windows allow-scale-factor allow-inner-position allow-outer-position "
     "allow-inner-size allow-outer-size allow-is-fullscreen allow-is-minimized "
     "allow-is-maximized allow-is-focused allow-is-decorated allow-is-resizable "
     "allow-is-maximizable allow-is-minimizable allow-is-closable allow-is-visible "
     "allow-is-enabled allow-title allow-current-monitor allow-primary-monitor "
     "allow-monitor-from-point allow-available-monitors allow-cursor-position allow-theme "
     "allow-is-always-on-top allow-internal-toggle-maximize"},
    {"log", "log", "allow-log"},
}};

// "a b" gives "a" and "b"; an empty list gives no words, which the "core" row relies on. Two
// spaces in a row would yield an empty word, hence the single separators.
std::vector<std::string> split_words(std::string_view list) {
    std::vector<std::string> words;
    while (!list.empty()) {
        const auto space = list.find(' ');
        // For the last word space is npos, and substr then takes all that is left.
        words.emplace_back(list.substr(0, space));
        if (space == std::string_view::npos) break;
        list.remove_prefix(space + 1);
    }
    return words;
}

// Used for permission names only: "get_by_id" becomes "get-by-id" in "allow-get-by-id", while the
// command stored in the permission keeps its underscores, because command keys are built from it.
std::string kebab(std::string_view command) {
    std::string name(command);
    for (char& c : name) {
        if (c == '_') c = '-';
    }
    return name;
}

// The command goes into exactly one of the two lists, chosen by the flag; the other list stays
// empty.
Permission make_permission(std::string identifier, std::string command, bool allow) {
    Permission permission;
    permission.identifier = std::move(identifier);
    (allow ? permission.allowed_commands : permission.denied_commands)
        .push_back(std::move(command));
    return permission;
}

// "core:window" -> "window"; keys without the prefix name their family as is.
std::string_view family_of(std::string_view manifest_key) {
    constexpr std::string_view prefix = "core:";
    if (manifest_key.starts_with(prefix)) manifest_key.remove_prefix(prefix.size());
    return manifest_key;
}

// Walks the catalogue from one reference and gathers command keys. reach resolves a name and
// either collects a permission's commands or hands a set to reach_set, which calls reach again for
// each member. An Expander serves one expansion, because visited_ and both key sets carry over
// from one call of reach to the next.
class Expander {
  public:
    explicit Expander(const Catalogue& catalogue) : catalogue_(catalogue) {}

    // `reference` is either "<manifest key>:<name>" or, inside `context`, a bare name.
    void reach(std::string_view reference, std::string_view context) {
        std::string_view manifest_key = context;
        std::string_view name = reference;
        // The last colon splits, since manifest keys hold colons themselves: "core:window:default"
        // gives manifest "core:window" and name "default". A bare "allow-close" has no colon and
        // is looked up in the manifest whose set named it.
        if (const auto colon = reference.rfind(':'); colon != std::string_view::npos) {
            manifest_key = reference.substr(0, colon);
            name = reference.substr(colon + 1);
        }
        const auto manifest = catalogue_.find(manifest_key);
        if (manifest == catalogue_.end()) {
            panic("unknown permission manifest `" + std::string(manifest_key) + "`");
        }
        const Manifest& m = manifest->second;
        // "default" is tried first, so a permission or set stored under that name would be hidden
        // by the manifest's default set.
        if (name == "default" && m.default_set) {
            reach_set(*m.default_set, manifest->first);
        } else if (const auto p = m.permissions.find(name); p != m.permissions.end()) {
            const auto family = family_of(manifest->first);
            for (const auto& command : p->second.allowed_commands) {
                allowed_.insert(command_key(family, command));
            }
            for (const auto& command : p->second.denied_commands) {
                denied_.insert(command_key(family, command));
            }
        } else if (const auto s = m.sets.find(name); s != m.sets.end()) {
            reach_set(s->second, manifest->first);
        } else {
            panic("unknown permission `" + std::string(reference) + "`");
        }
    }

    // Both sets iterate in byte order and hold no key twice, so the lists come out sorted and
    // unique.
    Expansion result() && {
        return {
            {std::make_move_iterator(allowed_.begin()), std::make_move_iterator(allowed_.end())},
            {std::make_move_iterator(denied_.begin()), std::make_move_iterator(denied_.end())}};
    }

  private:
    // Sets are told apart by address, so the catalogue must not change during a walk. The set is
    // recorded before its members are followed; recording it afterwards would let a cycle recurse
    // without end.
    void reach_set(const PermissionSet& set, std::string_view manifest_key) {
        // A set reached twice adds nothing new, and a cycle of sets must end.
        if (!visited_.insert(&set).second) return;
        for (const auto& member : set.members) reach(member, manifest_key);
    }

    // Family "window" and command "title" give "plugin:window|title", the form in which page calls
    // are looked up.
    static std::string command_key(std::string_view family, std::string_view command) {
        std::string key = "plugin:";
        key.append(family).append("|").append(command);
        return key;
    }

    // Held by reference: the catalogue has to outlive the expander.
    const Catalogue& catalogue_;
    std::set<const PermissionSet*> visited_;
    std::set<std::string> allowed_;
    std::set<std::string> denied_;
};

}  // namespace

// The "core" row has no commands, so its manifest holds only a default set whose members are the
// default sets of other manifests. The sets map stays empty for each row.
Catalogue build_catalogue() {
    Catalogue catalogue;
    for (const ManifestRow& row : manifest_rows) {
        Manifest manifest;
        for (auto& command : split_words(row.commands)) {
            const std::string name = kebab(command);
            manifest.permissions.emplace("allow-" + name,
                                         make_permission("allow-" + name, command, true));
            // The command is moved from here, so the allow permission, which copies it, has to be
            // made first.
            manifest.permissions.emplace(
                "deny-" + name, make_permission("deny-" + name, std::move(command), false));
        }
        manifest.default_set = PermissionSet{"default", "", split_words(row.default_members)};
        catalogue.emplace(std::string(row.key), std::move(manifest));
    }
    return catalogue;
}

// The starting context is empty, so the permission must be written with its manifest key. A bare
// name would be looked up in a manifest called "" and panic.
Expansion expand(const Catalogue& catalogue, std::string_view permission) {
    Expander expander(catalogue);
    expander.reach(permission, {});
    return std::move(expander).result();
}

// Each key gets an entry of its own with no web-view patterns, so the match rests on the window
// label. Since the default sets list only "allow-" names, the denied table comes out empty with
// the rows above.
GrantTable build_grant_table(const Catalogue& catalogue) {
    // core:default, given to the window main for local pages.
    const auto entry = [] {
        GrantEntry e;
        e.context = LocalContext{};
        e.window_patterns = {"main"};
        return e;
    };
    Expansion expansion = expand(catalogue, "core:default");
    GrantTable table;
    for (auto& key : expansion.allowed) table.allowed.emplace(std::move(key), std::vector{entry()});
    for (auto& key : expansion.denied) table.denied.emplace(std::move(key), std::vector{entry()});
    return table;
}

}  // namespace morvik::acl
