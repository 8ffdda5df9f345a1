#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/url.hpp"

namespace morvik::context {

// ---------------------------------------------------------------------------
// Window entry: one window of the configuration, and the window-options format
// of the window-creation commands (window_options.hpp parses it).

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

// An http(s) address, loaded as it is.
struct ExternalUrl {
    Url url;
    friend bool operator==(const ExternalUrl&, const ExternalUrl&) = default;
};
// An absolute address of any other scheme, loaded as it is.
struct CustomUrl {
    Url url;
    friend bool operator==(const CustomUrl&, const CustomUrl&) = default;
};
// A path resolved against the application's own address.
struct AppPath {
    std::string path;
    friend bool operator==(const AppPath&, const AppPath&) = default;
};
using WindowUrl = std::variant<ExternalUrl, CustomUrl, AppPath>;

// Keeps the window this far inside the monitor's work area.
struct OverflowMargin {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const OverflowMargin&, const OverflowMargin&) = default;
};
// `true` keeps the window inside the work area with no margin; `false` is
// the same as leaving the setting out.
using PreventOverflow = std::variant<bool, OverflowMargin>;

enum class Theme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };
enum class BackgroundThrottling { disabled, suspend, throttle };
// `standard` is the configuration's "default".
enum class ScrollBarStyle { standard, fluent_overlay };

struct LogicalPosition {
    double x = 0;
    double y = 0;
    friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// Platform window materials. None of them has an effect on Linux.
enum class WindowEffect {
    mica,
    mica_dark,
    mica_light,
    tabbed,
    tabbed_dark,
    tabbed_light,
    blur,
    acrylic,
    sidebar,
    popover,
    menu,
    titlebar,
    hud_window,
    under_window_background,
};
enum class WindowEffectState { follows_window_active_state, active, inactive };

struct WindowEffects {
    std::vector<WindowEffect> effects;
    std::optional<WindowEffectState> state;
    std::optional<double> radius;
    std::optional<Color> color;
    friend bool operator==(const WindowEffects&, const WindowEffects&) = default;
};

using DataStoreIdentifier = std::array<std::uint8_t, 16>;

struct WindowConfig {
    std::string label = "main";
    bool create = true;
    WindowUrl url = AppPath{"index.html"};
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<PreventOverflow> prevent_overflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = "Corva App";
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<std::string> window_classname;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::visible;
    std::optional<LogicalPosition> traffic_light_position;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow = true;
    std::optional<WindowEffects> window_effects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<Url> proxy_url;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    std::optional<bool> devtools;
    std::optional<Color> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::filesystem::path> data_directory;
    std::optional<DataStoreIdentifier> data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::standard;

    friend bool operator==(const WindowConfig&, const WindowConfig&) = default;
};

// ---------------------------------------------------------------------------
// Identity section.

struct IdentityConfig {
    std::optional<std::string> product_name;
    std::optional<std::string> version;
    std::string identifier;
    std::optional<std::string> main_binary_name;
    std::optional<std::string> schema;
};

// ---------------------------------------------------------------------------
// Application section.

// Directive name to its sources, in directive-name order.
using CspDirectives = std::map<std::string, std::vector<std::string>, std::less<>>;
// A content security policy: one policy text, or directives.
using Csp = std::variant<std::string, CspDirectives>;

// `false`: the nonce step runs for script-src and style-src. `true`: for
// neither. A list: for every directive not named in it.
using AssetCspModification = std::variant<bool, std::vector<std::string>>;
bool asset_csp_modification_disabled(const AssetCspModification& setting,
                                     std::string_view directive);

struct AssetProtocolConfig {
    bool enabled = false;
    std::vector<std::string> scope;
};

enum class Pattern { brownfield, isolation };
struct PatternConfig {
    Pattern kind = Pattern::brownfield;
    // The isolation folder; only with Pattern::isolation.
    std::optional<std::filesystem::path> isolation_dir;
};

// Extra headers for served pages, in the order given.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct TrayIconConfig {
    std::optional<std::string> id;
    std::filesystem::path icon_path;
    bool icon_as_template = false;
    bool show_menu_on_left_click = true;
    std::optional<std::string> title;
    std::optional<std::string> tooltip;
};

struct AppConfig {
    std::vector<WindowConfig> windows;
    std::optional<Csp> csp;
    std::optional<Csp> dev_csp;
    bool freeze_prototype = false;
    AssetCspModification dangerous_disable_asset_csp_modification = false;
    AssetProtocolConfig asset_protocol;
    PatternConfig pattern;
    // Inline capabilities; the grant table comes from the compiled-in ones.
    std::vector<nlohmann::json> capabilities;
    std::optional<HeaderList> headers;
    std::optional<TrayIconConfig> tray_icon;
    bool macos_private_api = false;
    bool with_global = false;
    bool enable_gtk_app_id = false;
};

// ---------------------------------------------------------------------------
// Build section.

struct FrontendUrl {
    Url url;
};
struct FrontendFolder {
    std::filesystem::path folder;
};
struct FrontendFiles {
    std::vector<std::filesystem::path> files;
};
using FrontendDist = std::variant<FrontendUrl, FrontendFolder, FrontendFiles>;

struct BeforeCommand {
    std::string script;
    std::optional<std::filesystem::path> cwd;
    bool wait = false;
};

struct BuildConfig {
    std::optional<Url> dev_url;
    std::optional<FrontendDist> frontend_dist;
    std::optional<std::string> runner;
    std::optional<BeforeCommand> before_dev_command;
    std::optional<BeforeCommand> before_build_command;
    std::optional<BeforeCommand> before_bundle_command;
    std::optional<std::vector<std::string>> features;
    bool remove_unused_commands = false;
    std::vector<std::filesystem::path> additional_watch_folders;
};

// The frontend address when the frontend is configured as a URL.
const Url* frontend_url(const BuildConfig& build) noexcept;

// ---------------------------------------------------------------------------
// Bundle (packaging) section. Nothing here changes run-time behaviour.

struct AllTargets {};
using BundleTargets = std::variant<AllTargets, std::vector<std::string>>;

// Destination path in the package to source path.
using PackageFiles = std::map<std::string, std::filesystem::path, std::less<>>;

struct DebConfig {
    std::optional<std::vector<std::string>> depends;
    std::optional<std::vector<std::string>> recommends;
    std::optional<std::vector<std::string>> provides;
    std::optional<std::vector<std::string>> conflicts;
    std::optional<std::vector<std::string>> replaces;
    PackageFiles files;
    std::optional<std::string> section;
    std::optional<std::string> priority;
    std::optional<std::filesystem::path> desktop_template;
    std::optional<std::filesystem::path> pre_install_script;
    std::optional<std::filesystem::path> post_install_script;
    std::optional<std::filesystem::path> pre_remove_script;
    std::optional<std::filesystem::path> post_remove_script;
};

struct RpmConfig {
    std::optional<std::vector<std::string>> depends;
    std::optional<std::vector<std::string>> recommends;
    std::optional<std::vector<std::string>> provides;
    std::optional<std::vector<std::string>> conflicts;
    std::optional<std::vector<std::string>> obsoletes;
    std::string release = "1";
    std::uint32_t epoch = 0;
    PackageFiles files;
    std::optional<std::filesystem::path> desktop_template;
    std::optional<std::filesystem::path> pre_install_script;
    std::optional<std::filesystem::path> post_install_script;
    std::optional<std::filesystem::path> pre_remove_script;
    std::optional<std::filesystem::path> post_remove_script;
};

struct AppImageConfig {
    bool bundle_media_framework = false;
    bool bundle_xdg_open = false;
    PackageFiles files;
};

struct LinuxBundleConfig {
    DebConfig deb;
    RpmConfig rpm;
    AppImageConfig appimage;
};

struct WindowsBundleConfig {
    std::optional<std::string> digest_algorithm;
    std::optional<std::string> certificate_thumbprint;
    std::optional<std::string> timestamp_url;
    bool tsp = false;
    bool allow_downgrades = true;
};

struct MacOsBundleConfig {
    std::optional<std::vector<std::string>> frameworks;
    PackageFiles files;
    std::optional<std::string> minimum_system_version = "10.13";
    std::optional<std::string> signing_identity;
    bool hardened_runtime = true;
    std::optional<std::filesystem::path> entitlements;
};

struct IosBundleConfig {
    std::optional<std::vector<std::string>> frameworks;
    std::optional<std::string> development_team;
    std::string minimum_system_version = "13.0";
};

struct AndroidBundleConfig {
    std::uint32_t min_sdk_version = 24;
    std::optional<std::uint32_t> version_code;
};

struct FileAssociation {
    std::vector<std::string> ext;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> mime_type;
};

// A list of source globs, or a map from source to destination.
using BundleResources = std::variant<std::vector<std::string>, std::map<std::string, std::string>>;

struct BundleConfig {
    bool active = false;
    BundleTargets targets = AllTargets{};
    bool create_updater_artifacts = false;
    bool use_local_tools_dir = false;
    std::vector<std::string> icon;
    std::optional<std::string> publisher;
    std::optional<std::string> homepage;
    std::optional<std::string> copyright;
    std::optional<std::string> license;
    std::optional<std::filesystem::path> license_file;
    std::optional<std::string> category;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
    std::optional<BundleResources> resources;
    std::optional<std::vector<FileAssociation>> file_associations;
    std::optional<std::vector<std::string>> external_bin;
    LinuxBundleConfig linux_packages;
    WindowsBundleConfig windows;
    MacOsBundleConfig macos;
    IosBundleConfig ios;
    AndroidBundleConfig android;
};

// ---------------------------------------------------------------------------
// Plugin settings: family name to its settings.

struct PluginConfig {
    std::map<std::string, nlohmann::json, std::less<>> families;

    // The family's settings; null when none are given.
    nlohmann::json settings_for(std::string_view family) const;
};

// ---------------------------------------------------------------------------

struct Config {
    IdentityConfig identity;
    AppConfig app;
    BuildConfig build;
    BundleConfig bundle;
    PluginConfig plugins;
};

// This program's configuration, with `dashboard_url` as the main window's
// address and the development address. An address that does not parse is a
// fatal error (panic) naming the parse error.
Config make_config(std::string_view dashboard_url);

}  // namespace morvik::context
