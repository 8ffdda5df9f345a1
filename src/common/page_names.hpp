#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

// The names a page sees or sends: globals, members, message fields, headers,
// schemes, attributes and events. Dashboards are written against them, so each
// is spelled here once; the page scripts take them through their placeholders
// (bridge/page_scripts.cpp). Character arrays, so that each serves both as a
// string view and as the C string that GLib and WebKit take.
namespace morvik::page_names {

// The application's own scheme and the one host it serves: corva://localhost.
inline constexpr char app_scheme[] = "corva";
inline constexpr char app_host[] = "localhost";
inline constexpr char app_origin[] = "corva://localhost";
// The scheme of calls sent with fetch.
inline constexpr char ipc_scheme[] = "ipc";
// The scheme that convertFileSrc writes by default.
inline constexpr char asset_scheme[] = "asset";
// The script message handler that posted calls go to.
inline constexpr char message_handler[] = "ipc";
// The schemes every web view registers, with the bridge behind them.
inline constexpr std::array<const char*, 2> bridge_schemes{app_scheme, ipc_scheme};

// Globals of the page's window.
inline constexpr char internals_global[] = "__CORVA_INTERNALS__";
inline constexpr char event_plugin_internals_global[] = "__CORVA_EVENT_PLUGIN_INTERNALS__";
inline constexpr char app_flag_global[] = "isCorva";
inline constexpr char ipc_global[] = "ipc";
// Named by the event library, which keeps its listeners there.
inline constexpr char listeners_object_global[] = "__internal_unstable_listeners_object_id__";
inline constexpr char listeners_function_global[] = "__internal_unstable_listeners_function_id__";

// A member of the internals object that holds the configured pattern.
inline constexpr char pattern_member[] = "__CORVA_PATTERN__";
// The method through which a page's object gives its own value to a call.
inline constexpr char to_ipc_method[] = "__CORVA_TO_IPC_KEY__";
// The field of a posted call message that carries the invoke key.
inline constexpr char invoke_key_field[] = "__CORVA_INVOKE_KEY__";

// The family of the channel-fetch command, and the command's key.
inline constexpr char channel_family[] = "__CORVA_CHANNEL__";
inline constexpr char channel_fetch_command[] = "plugin:__CORVA_CHANNEL__|fetch";

// Headers of a call on the ipc scheme and of its answer.
inline constexpr char callback_header[] = "Corva-Callback";
inline constexpr char error_header[] = "Corva-Error";
inline constexpr char invoke_key_header[] = "Corva-Invoke-Key";
inline constexpr char response_header[] = "Corva-Response";
inline constexpr char channel_id_header[] = "Corva-Channel-Id";
// As the transport script writes them: a Headers object hands over the page's
// names in lower case, and these are to replace any of the same name.
inline constexpr char callback_header_lower[] = "corva-callback";
inline constexpr char error_header_lower[] = "corva-error";
inline constexpr char invoke_key_header_lower[] = "corva-invoke-key";

// Placeholders in the application's pages that each response fills with a
// fresh nonce.
inline constexpr char script_nonce_placeholder[] = "__CORVA_SCRIPT_NONCE__";
inline constexpr char style_nonce_placeholder[] = "__CORVA_STYLE_NONCE__";

// The attribute that marks an element as a handle that moves the window.
inline constexpr char drag_region_attribute[] = "data-corva-drag-region";
// The event a page listens to in order to keep its window open.
inline constexpr char close_requested_event[] = "corva://close-requested";

// The names that are made of others are checked against them here.
namespace detail {

constexpr bool is_concatenation(std::string_view whole,
                                std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        if (!whole.starts_with(part)) return false;
        whole.remove_prefix(part.size());
    }
    return whole.empty();
}

constexpr bool is_lower_case_of(std::string_view lower, std::string_view name) {
    if (lower.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (lower[i] != (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c)) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

static_assert(detail::is_concatenation(app_origin, {app_scheme, "://", app_host}));
static_assert(detail::is_concatenation(channel_fetch_command,
                                       {"plugin:", channel_family, "|fetch"}));
static_assert(detail::is_lower_case_of(callback_header_lower, callback_header));
static_assert(detail::is_lower_case_of(error_header_lower, error_header));
static_assert(detail::is_lower_case_of(invoke_key_header_lower, invoke_key_header));

}  // namespace morvik::page_names
