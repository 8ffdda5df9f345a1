#include "shell/webview.hpp"

#include "bridge/app_scheme.hpp"
#include "bridge/page_scripts.hpp"
#include "common/page_names.hpp"
#include "context/addresses.hpp"
#include "context/window_label.hpp"
#include "shell/activation/user_activation.hpp"
#include "shell/app/webview_ref.hpp"
#include "shell/bridge/script_messages.hpp"
#include "shell/bridge/uri_schemes.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/page_overlay.hpp"
#include "shell/common/window_page.hpp"
#include "shell/context/memory_ceiling.hpp"
#include "shell/context/memory_watch.hpp"
#include "shell/context/web_context.hpp"
#include "shell/downloads/downloads.hpp"
#include "shell/graphics/compositing.hpp"
#include "shell/links/context_menu.hpp"
#include "shell/links/handoff.hpp"
#include "shell/links/handoff_bar.hpp"
#include "shell/links/link_preview.hpp"
#include "shell/navigation/main_frame.hpp"
#include "shell/notices/notice_bar.hpp"
#include "shell/permissions/notifications.hpp"
#include "shell/permissions/permission_bar.hpp"
#include "shell/recovery/load_recovery.hpp"
#include "shell/window_features/close_guard.hpp"
#include "shell/window_features/file_drop.hpp"
#include "shell/window_features/find_bar.hpp"
#include "shell/window_features/fullscreen.hpp"
#include "shell/window_features/pointer_input.hpp"
#include "shell/window_features/print_dialog.hpp"
#include "shell/window_features/spelling.hpp"
#include "shell/window_features/window_keys.hpp"

namespace morvik::shell {
namespace {

// Everything the page can set off that reaches beyond it: addresses for
// other programs, and the context menu's items for them.
void connect_page_reach(WebKitWebView* view) {
    connect_new_window_requests(view);
    connect_context_menu(view);
}

// What a desktop window gives the page in it beyond showing it: the find
// bar, printing, the close and full-screen keys, the notification question
// and the page's notifications on the desktop, spell checking, and the leave
// prompt. `view` is already in `window`.
void connect_window_features(Runtime& runtime, GtkWindow* window, WebKitWebView* view) {
    set_window_page(window, view);
    connect_notifications(view, window);
    if (GtkOverlay* overlay = overlay_of(GTK_WIDGET(view))) {
        connect_permission_bar(view);
        connect_handoff_bar(view);
        connect_find_bar(view);
        connect_fullscreen_hint(view, overlay);
        connect_link_preview(view, overlay);
    }
    connect_page_printing(view, window);
    // The window's page of the moment: a page that closed itself took its
    // downloads with it.
    connect_close_guard(window, view, runtime.loop,
                        CloseDownloads{
                            .running =
                                [window] {
                                    auto* page = window_page(window);
                                    return page && download_running(page);
                                },
                            .cancel =
                                [window] {
                                    if (auto* page = window_page(window))
                                        cancel_running_downloads(page);
                                },
                        });
    connect_window_keys(window);
    check_spelling_once_typing(view);
}

// window.close(): only the web view goes; the window stays, empty.
gboolean on_close(WebKitWebView* view, gpointer) {
    // Emits "destroy", and on_webview_destroy then takes the record out of the store.
    gtk_widget_destroy(GTK_WIDGET(view));
    return FALSE;
}

void on_webview_destroy(GtkWidget*, gpointer data) {
    auto* ref = static_cast<WebviewRef*>(data);
    std::lock_guard guard(ref->runtime->webviews_lock);
    auto& webviews = ref->runtime->webviews;
    // The record may be gone already, since destroying a window removes the records of its web
    // views too.
    if (auto it = webviews.find(ref->label); it != webviews.end()) webviews.erase(it);
}

// A navigation that leaves the window for another program goes there; every
// other one is decided by the main frame's record, and the recovery watches
// its load.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    if (take_leaving_navigation(view, decision, type)) return TRUE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    watch_frame_navigation(
        view, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    decide_in_window_navigation(view, decision);
    return TRUE;
}

// Page-load events go to the built-in families, none of which acts on them.
void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer) {}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* ref = static_cast<WebviewRef*>(data);
    // The label comes from the ref, not from the message, so a page cannot speak for another web
    // view.
    handle_script_message(*ref->runtime, ref->label, webkit_javascript_result_get_js_value(result));
}

void connect_webview_signals(WebKitWebView* view, WebKitUserContentManager* content,
                             WebviewRef* ref, bool drag_drop) {
    g_signal_connect(view, "close", G_CALLBACK(guarded<on_close>), ref);
    g_signal_connect(view, "destroy", G_CALLBACK(guarded<on_webview_destroy>), ref);
    g_signal_connect(view, "load-changed", G_CALLBACK(guarded<on_load_changed>), ref);
    g_signal_connect(view, "decide-policy", G_CALLBACK(guarded<on_decide_policy>), ref);
    g_signal_connect(content, "script-message-received::ipc",
                     G_CALLBACK(guarded<on_script_message>), ref);
    if (drag_drop) connect_file_drops(view, ref);
    // Before the handlers that may take an event, so every press counts.
    connect_user_activation(view);
    connect_pointer_input(view, ref);
}

void apply_settings(Runtime& runtime, WebKitWebView* view, const context::WindowConfig& entry) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_webgl(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, entry.devtools.value_or(false));
    webkit_settings_set_enable_javascript(settings, !entry.javascript_disabled);
    if (entry.user_agent) webkit_settings_set_user_agent(settings, entry.user_agent->c_str());
    // The start-up check may still be running; in that case the setting is changed later, through
    // the store of web views.
    apply_compositing(runtime, view);
    if (auto* input = webkit_web_view_get_input_method_context(view))
        webkit_input_method_context_set_enable_preedit(input, FALSE);

    // Transparency wins over a background colour. With neither set, WebKit's own background stays.
    if (entry.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    } else if (entry.background_color) {
        const auto& c = *entry.background_color;
        // GDK wants channels from 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2. The divisor is a
        // double to keep the fraction.
        GdkRGBA color{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
        webkit_web_view_set_background_color(view, &color);
    }
}

}  // namespace

Expected<void> create_webview(Runtime& runtime, WindowRecord& window, GtkBox* box,
                              const context::WindowConfig& entry) {
    const auto& config = runtime.app.config;
    // Work out the page's address, its scripts and its data folder before
    // anything is created, so that a refusal leaves nothing behind.
    if (runtime.find_webview(entry.label))
        return Unexpected{context::webview_exists_message(entry.label)};
    const Url own = context::application_url(config);
    auto address = context::page_address(entry.url, own);
    if (!address) return Unexpected{address.error()};
    auto first_address = Url::parse(*address);
    std::string origin = first_address ? bridge::window_origin(*first_address) : "null";

    auto scripts = bridge::page_scripts(bridge::PageScriptSettings{
        .invoke_key = runtime.builder.invoke_key,
        .window_label = window.label,
        .webview_label = entry.label,
        .pattern = "brownfield",
        .freeze_prototype = config.app.freeze_prototype,
        .zoom_hotkeys = entry.zoom_hotkeys_enabled,
    });

    auto folder = prepare_data_folder(entry, config);
    if (!folder) return Unexpected{folder.error()};

    // Create the web view in its web context, with its settings, scripts and
    // signals, register it and start loading the page.

    // An incognito web view gets a context of its own, which the web view
    // keeps alive; every other one shares the context of its data folder.
    WebKitWebContext* context = nullptr;
    GObjectPtr<WebKitWebContext> ephemeral;
    if (entry.incognito) {
        ephemeral = new_ephemeral_web_context_under(web_process_memory_ceiling(runtime.app));
        context = ephemeral.get();
        for (const char* scheme : page_names::bridge_schemes)
            register_bridge_scheme(runtime, context, scheme, origin);
    } else {
        context = shared_web_context(runtime, *folder, entry.label, origin);
    }
    const bool automation = webkit_web_context_is_automation_allowed(context);
    if (entry.proxy_url) {
        auto* proxy = webkit_network_proxy_settings_new(entry.proxy_url->href().c_str(), nullptr);
        webkit_website_data_manager_set_network_proxy_settings(
            webkit_web_context_get_website_data_manager(context), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
            proxy);
        webkit_network_proxy_settings_free(proxy);
    }

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    GObjectPtr<WebKitWebsitePolicies> policies(
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
        "is-controlled-by-automation", automation, "website-policies", policies.get(), nullptr));
    apply_settings(runtime, view, entry);

    for (const auto& script : scripts) {
        auto* user_script =
            webkit_user_script_new(script.source.c_str(),
                                   script.top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                         : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), user_script);
        webkit_user_script_unref(user_script);
    }
    webkit_user_content_manager_register_script_message_handler(content.get(),
                                                                page_names::message_handler);

    auto* ref = attach_to(view, std::make_unique<WebviewRef>(WebviewRef{&runtime, entry.label}));
    // The window's foot: the notices under the downloads. The downloads hear
    // of every navigation before the window's own decision answers it.
    attach_notice_bar(view, box);
    attach_downloads(view, box, *folder);
    connect_webview_signals(view, content.get(), ref, entry.drag_drop_enabled);
    const auto& intake = runtime.intake->settings();
    navigation::LocalAddresses local(intake.app_url, intake.app_schemes);
    connect_main_frame(view, local);
    connect_load_recovery(view, *address, std::move(local),
                          entry.proxy_url ? std::optional(entry.proxy_url->href()) : std::nullopt);
    watch_web_process_memory(view, web_process_memory_ceiling(runtime.app),
                             [view] { stop_web_process_for_memory(view); });
    connect_webview_keys(view);

    auto record = std::make_unique<WebviewRecord>();
    record->window_label = window.label;
    record->view = view;
    record->window_origin = origin;
    {
        std::lock_guard guard(runtime.webviews_lock);
        runtime.webviews.emplace(entry.label, std::move(record));
    }

    gtk_box_pack_start(box, GTK_WIDGET(view), TRUE, TRUE, 0);
    connect_page_reach(view);
    connect_window_features(runtime, window.window, view);
    webkit_web_view_load_uri(view, address->c_str());
    gtk_widget_show(GTK_WIDGET(view));
    gtk_widget_grab_focus(GTK_WIDGET(view));

    connect_resize_edges(view);
    return {};
}

}  // namespace morvik::shell
