/*
 * Builds WebKitGTK web views inside a window's box and answers their signals. create_webview
 * checks the label, address and data folder first, then picks a web context, makes the view,
 * stores a record of it in the runtime and starts loading. Handlers that need the record carry the
 * runtime and the label, look it up each time and give up when it is gone, since destroying the
 * view erases it. Contexts are kept per data folder in the runtime and shared, and that store and
 * the one of web views have a lock each; incognito views stay out of the context store.
 */
#include "context/gtk/webview.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "bridge/app_scheme.hpp"
#include "bridge/gtk/schemes.hpp"
#include "bridge/page_scripts.hpp"
#include "common/gtk/compat.hpp"
#include "common/panic.hpp"
#include "context/addresses.hpp"
#include "context/data_folder.hpp"
#include "context/window_label.hpp"

namespace morvik::gtk {
namespace {

constexpr const char* label_key = "morvik-webview-label";

// Passed as user data to the handlers of one web view. `runtime` is only borrowed, so it has to
// outlive the view; the label is a copy, and the key under which the record is found in
// runtime->webviews.
struct WebviewSignals {
    Runtime* runtime;
    std::string label;
};

std::string io_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

const char* home_folder() {
    // An empty HOME counts as unset and falls through to the user database. The pointer returned
    // belongs to the environment or to getpwuid's static storage, so use it before either changes.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : nullptr;
}

// ---------------------------------------------------------------------------
// Web context

bool automation_requested() {
    const char* value = std::getenv("CORVA_WEBVIEW_AUTOMATION");
    return value && std::strcmp(value, "true") == 0;
}

// WebDriver asks for a browsing context: hand it the main web view, so that a
// session drives the real window.
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* runtime = static_cast<Runtime*>(data);
    // The lock covers the walk over the map. Records without a view are passed over, and when none
    // has one the session gets null.
    std::lock_guard guard(runtime->webviews_lock);
    for (auto& [label, record] : runtime->webviews)
        if (record->view) return record->view;
    return nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Morvik");
    webkit_application_info_set_version(info, 1, 0, 1);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

GObjectPtr<WebKitWebContext> new_web_context(Runtime& runtime,
                                             const std::optional<std::filesystem::path>& folder,
                                             bool first) {
    GObjectPtr<WebKitWebContext> context;
    if (folder) {
        const std::string dir = folder->string();
        GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
            "base-data-directory", dir.c_str(), "base-cache-directory", dir.c_str(), nullptr));
        context.reset(webkit_web_context_new_with_website_data_manager(data.get()));
        const std::string cookies = (*folder / "cookies").string();
        webkit_cookie_manager_set_persistent_storage(
            webkit_website_data_manager_get_cookie_manager(data.get()), cookies.c_str(),
            WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
    } else {
        context.reset(webkit_web_context_new());
    }
    use_webkit_scrollbars(context.get());
    // WebKit lets one context at a time have automation, so only the first one made asks for it.
    // `runtime` is the handler's data and must outlive the context.
    if (first && automation_requested()) {
        webkit_web_context_set_automation_allowed(context.get(), TRUE);
        g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started),
                         &runtime);
    }
    return context;
}

// The shared context of a data folder, made on first use, with the web view
// added to its users and the bridge schemes registered once. All of it
// happens under the store's lock.
WebKitWebContext* shared_web_context(Runtime& runtime,
                                     const std::optional<std::filesystem::path>& folder,
                                     const std::string& webview_label, const std::string& origin) {
    std::lock_guard guard(runtime.contexts_lock);
    std::optional<std::string> key;
    // The empty key is a key of its own: shared web views without a data folder all use one
    // context.
    if (folder) key = folder->string();
    auto it = runtime.contexts.find(key);
    if (it == runtime.contexts.end()) {
        const bool first = runtime.contexts.empty();
        it = runtime.contexts
                 .emplace(key, WebContextRecord{new_web_context(runtime, folder, first), {}, {}})
                 .first;
    }
    auto& record = it->second;
    record.webviews.insert(webview_label);
    for (const char* scheme : {"corva", "ipc"})
        if (record.schemes.insert(scheme).second)
            register_bridge_scheme(runtime, record.context.get(), scheme, origin);
    return record.context.get();
}

// ---------------------------------------------------------------------------
// Web view signals

WebviewSignals* signals_of(gpointer data) {
    return static_cast<WebviewSignals*>(data);
}

WebviewRecord* record_of(Runtime& runtime, const std::string& label) {
    // Null once the view is destroyed. The lock is released on return, so it guards the lookup and
    // not the record: use the pointer at once and don't keep it, because on_webview_destroy frees
    // the record.
    std::lock_guard guard(runtime.webviews_lock);
    auto it = runtime.webviews.find(label);
    return it == runtime.webviews.end() ? nullptr : it->second.get();
}

// window.close(): only the web view goes; the window stays, empty.
gboolean on_close(WebKitWebView* view, gpointer) {
    gtk_widget_destroy(GTK_WIDGET(view));
    return FALSE;
}

void on_webview_destroy(GtkWidget*, gpointer data) {
    auto* signals = signals_of(data);
    std::lock_guard guard(signals->runtime->webviews_lock);
    auto& webviews = signals->runtime->webviews;
    // GTK may emit "destroy" more than once; a run that finds no entry does nothing.
    if (auto it = webviews.find(signals->label); it != webviews.end()) webviews.erase(it);
}

// A crashed web process would leave a blank window: load the page again.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_reload(view);
}

// Every main-frame navigation is allowed: no family refuses one. Other
// decisions keep WebKit's own handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    // The decision is made here, and TRUE then keeps WebKit's default handler out. New-window and
    // response decisions have already left with FALSE.
    webkit_policy_decision_use(decision);
    return TRUE;
}

// Page-load events go to the built-in families, none of which acts on them.
void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer) {}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* signals = signals_of(data);
    exit_on_panic([&] {
        handle_script_message(*signals->runtime, signals->label,
                              webkit_javascript_result_get_js_value(result));
    });
}

// File drops never reach the page. The page still sees a file drag enter and
// move; the drop itself is taken here. Text and link drops pass through.
std::optional<std::vector<std::string>> file_paths(GtkSelectionData* data) {
    // All or nothing: paths come back only when the data is a URI list and each entry is a local
    // file. One web link among three files gives nullopt, and the drag is left to WebKit.
    GCharPtr target(gdk_atom_name(gtk_selection_data_get_target(data)));
    if (!target || std::strcmp(target.get(), "text/uri-list") != 0) return std::nullopt;
    char** uris = gtk_selection_data_get_uris(data);
    if (!uris) return std::nullopt;
    std::vector<std::string> paths;
    bool all_files = true;
    for (char** uri = uris; *uri; ++uri) {
        GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
        if (!path) {
            all_files = false;
            // Leaves the loop rather than the function, so that `uris` is still freed.
            break;
        }
        paths.emplace_back(path.get());
    }
    g_strfreev(uris);
    if (!all_files || paths.empty()) return std::nullopt;
    return paths;
}

void on_drag_data_received(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data,
                           guint, guint, gpointer user) {
    auto* signals = signals_of(user);
    auto* record = record_of(*signals->runtime, signals->label);
    if (!record) return;
    // The paths are kept for on_drag_drop, since the drop signal itself carries none. Other data
    // leaves the drag state untouched.
    if (auto paths = file_paths(data)) {
        record->drag = DragState{DragState::Phase::entered, std::move(*paths), x, y};
    }
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer user) {
    auto* signals = signals_of(user);
    if (auto* record = record_of(*signals->runtime, signals->label)) {
        record->drag.x = x;
        record->drag.y = y;
    }
    return FALSE;  // WebKit goes on handling the motion
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer user) {
    auto* signals = signals_of(user);
    auto* record = record_of(*signals->runtime, signals->label);
    if (!record || record->drag.phase == DragState::Phase::left) return;
    record->drag.phase = DragState::Phase::leaving;
    // GTK sends drag-leave right before drag-drop; only a leave that no drop
    // follows is a real one.
    signals->runtime->loop.post([runtime = signals->runtime, label = signals->label] {
        if (auto* later = record_of(*runtime, label);
            later && later->drag.phase == DragState::Phase::leaving)
            later->drag = DragState{};
    });
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer user) {
    auto* signals = signals_of(user);
    auto* record = record_of(*signals->runtime, signals->label);
    // A file drop gets here with the phase `leaving`, set by the drag-leave just before, and with
    // paths from on_drag_data_received. Without paths, as for text, FALSE passes the drop on to
    // WebKit.
    if (!record || record->drag.phase != DragState::Phase::leaving || record->drag.paths.empty())
        return FALSE;
    gdk_drop_finish(context, TRUE, time);
    // TRUE reports success to the drag source; FALSE tells it not to delete the data, so the
    // source keeps its files.
    gtk_drag_finish(context, TRUE, FALSE, time);
    record->drag = DragState{};
    return TRUE;  // ends the emission: WebKit never sees the drop
}

// The back and forward buttons (8 and 9) reach the page as synthetic mouse
// events; WebKit would otherwise navigate on its own.
unsigned button_bit(guint button) {
    // Maps a GDK button number to its bit in the DOM's `buttons` mask, which puts the right button
    // before the middle one: GDK 3 is 2 and GDK 2 is 4. Other buttons give 0 and change no mask.
    switch (button) {
        case 1:
            return 1;
        case 3:
            return 2;
        case 2:
            return 4;
        case 8:
            return 8;
        case 9:
            return 16;
        default:
            return 0;
    }
}

gboolean on_button_event(GtkWidget* widget, GdkEventButton* event, gpointer user) {
    if (event->button != 8 && event->button != 9) return FALSE;
    // Double and triple presses come in addition to the plain press, so they are swallowed without
    // a script.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    auto* signals = signals_of(user);
    auto* record = record_of(*signals->runtime, signals->label);
    if (!record) return TRUE;
    const bool press = event->type == GDK_BUTTON_PRESS;
    // GDK's state has no mask for buttons 8 and 9, so the record remembers them between events.
    if (press)
        record->held_extra_buttons |= button_bit(event->button);
    else
        record->held_extra_buttons &= ~button_bit(event->button);
    // Press button 8 with the left button down: the record holds 8, the state adds 1, and the page
    // gets 9. Releasing button 8 takes the record back to 0 and leaves 1.
    unsigned held = record->held_extra_buttons;
    auto state = event->state;
    if (state & GDK_BUTTON1_MASK) held |= 1;
    if (state & GDK_BUTTON3_MASK) held |= 2;
    if (state & GDK_BUTTON2_MASK) held |= 4;
    bridge::ExtraButtonEvent synthetic{
        .press = press,
        .hardware_button = event->button,
        .held_buttons = held,
        .click_count = 1,
        .x = event->x,
        .y = event->y,
        .screen_x = event->x,
        .screen_y = event->y,
        .ctrl = (state & GDK_CONTROL_MASK) != 0,
        .super = (state & GDK_SUPER_MASK) != 0,
        .shift = (state & GDK_SHIFT_MASK) != 0,
        .alt = (state & GDK_MOD1_MASK) != 0,
    };
    auto script = bridge::extra_button_script(synthetic);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    // Ends the emission for WebKit and for on_resize_press, which is connected later.
    return TRUE;
}

// Undecorated, resizable windows get edges that start the window manager's
// resize. With decorations (the main window) the handler does nothing.
std::optional<GdkWindowEdge> edge_at(GtkWindow* window, double x, double y) {
    // Corners are tried before sides, as a point in a corner is also within two sides. At scale
    // factor 2 the border is 10: in a window of 800 by 600, the point (795, 3) lies right of 790
    // and above 10, giving the north-east corner.
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    const double border = 5.0 * gtk_widget_get_scale_factor(GTK_WIDGET(window));
    const bool left = x<border, right = x> width - border;
    const bool top = y<border, bottom = y> height - border;
    if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
    if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
    if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
    if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (top) return GDK_WINDOW_EDGE_NORTH;
    if (bottom) return GDK_WINDOW_EDGE_SOUTH;
    if (left) return GDK_WINDOW_EDGE_WEST;
    if (right) return GDK_WINDOW_EDGE_EAST;
    return std::nullopt;
}

gboolean on_resize_press(GtkWidget* widget, GdkEvent* event, gpointer) {
    auto* window = GTK_WINDOW(gtk_widget_get_toplevel(widget));
    if (!GTK_IS_WINDOW(window) || gtk_window_get_decorated(window) ||
        !gtk_window_get_resizable(window) || gtk_window_is_maximized(window))
        return FALSE;
    // A touch has no button number, so it is passed on as button 1.
    guint button = 1;
    if (event->type == GDK_BUTTON_PRESS) {
        button = event->button.button;
        if (button != 1) return FALSE;
    } else if (event->type != GDK_TOUCH_BEGIN) {
        return FALSE;
    }
    double x = 0, y = 0, root_x = 0, root_y = 0;
    gdk_event_get_coords(event, &x, &y);
    gdk_event_get_root_coords(event, &root_x, &root_y);
    auto edge = edge_at(window, x, y);
    if (!edge) return FALSE;
    // The edge was judged by the position in the event's window, while the drag needs root
    // coordinates. TRUE then keeps the press from the page.
    gtk_window_begin_resize_drag(window, *edge, static_cast<gint>(button),
                                 static_cast<gint>(root_x), static_cast<gint>(root_y),
                                 gdk_event_get_time(event));
    return TRUE;
}

void connect_webview_signals(WebKitWebView* view, WebKitUserContentManager* content,
                             WebviewSignals* signals, bool drag_drop) {
    // The handlers connected here share `signals`, also the one on the content manager, so it must
    // live as long as either object can emit.
    g_signal_connect(view, "close", G_CALLBACK(on_close), signals);
    g_signal_connect(view, "destroy", G_CALLBACK(on_webview_destroy), signals);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), signals);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), signals);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     signals);
    // The detail after "::" is the handler name that create_webview registers; with a different
    // name there, messages would not arrive here.
    g_signal_connect(content, "script-message-received::ipc", G_CALLBACK(on_script_message),
                     signals);
    if (drag_drop) {
        g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), signals);
        g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), signals);
        g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), signals);
        g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), signals);
    }
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_event), signals);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_event), signals);
}

void apply_settings(WebKitWebView* view, const context::WindowConfig& entry) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_webgl(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, entry.devtools.value_or(false));
    webkit_settings_set_enable_javascript(settings, !entry.javascript_disabled);
    if (entry.user_agent) webkit_settings_set_user_agent(settings, entry.user_agent->c_str());
    // With preedit off, the input method may show unfinished text in a way of its own instead of
    // inside the page.
    if (auto* input = webkit_web_view_get_input_method_context(view))
        webkit_input_method_context_set_enable_preedit(input, FALSE);

    // Transparent wins over a background colour when both are set. WebKit takes channels from 0 to
    // 1, so a byte of 51 becomes 0.2. With neither set, WebKit's default stays.
    if (entry.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    } else if (entry.background_color) {
        const auto& c = *entry.background_color;
        GdkRGBA color{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
        webkit_web_view_set_background_color(view, &color);
    }
}

}  // namespace

// Returns an error text, or nullopt when the view was made. The checks come first, so an error
// return leaves no view, record or context behind, at most folders on disk. It makes and shows
// widgets, so call it on the GTK thread.
std::optional<std::string> create_webview(Runtime& runtime, WindowRecord& window, GtkBox* box,
                                          const context::WindowConfig& entry) {
    const auto& config = runtime.app.config;
    // C. Preparation.
    if (runtime.find_webview(entry.label)) return context::webview_exists_message(entry.label);
    const Url own = context::application_url(config);
    auto address = context::page_address(entry.url, own);
    if (!address) return address.error();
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

    auto folder = context::choose_data_folder(entry.data_directory, config.identity.identifier,
                                              std::getenv("XDG_DATA_HOME"), home_folder());
    // create_directories reports no error when the folder is already there. With no folder at all
    // the view is still made.
    if (folder) {
        std::error_code error;
        std::filesystem::create_directories(*folder, error);
        if (error) return io_error_text(error.value());
    }

    // D. Creation.
    // An incognito web view gets a context of its own, which the web view
    // keeps alive; every other one shares the context of its data folder.
    WebKitWebContext* context = nullptr;
    // Declared outside the branch because this reference has to last until the view, which takes
    // its own, is made.
    GObjectPtr<WebKitWebContext> ephemeral;
    if (entry.incognito) {
        ephemeral.reset(webkit_web_context_new_ephemeral());
        context = ephemeral.get();
        for (const char* scheme : {"corva", "ipc"})
            register_bridge_scheme(runtime, context, scheme, origin);
    } else {
        context = shared_web_context(runtime, folder, entry.label, origin);
    }
    const bool automation = webkit_web_context_is_automation_allowed(context);
    // The proxy belongs to the context's data manager, so web views sharing that context use it
    // too.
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
    // These properties can be set only at construction, so the context, its automation flag, the
    // content manager and the policies all have to be ready by now.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
        "is-controlled-by-automation", automation, "website-policies", policies.get(), nullptr));
    apply_settings(view, entry);

    // Scripts are added before the load below, so that the first page already gets them at
    // document start. The content manager keeps its own reference to each.
    for (const auto& script : scripts) {
        auto* user_script =
            webkit_user_script_new(script.source.c_str(),
                                   script.top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                         : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), user_script);
        webkit_user_script_unref(user_script);
    }
    webkit_user_content_manager_register_script_message_handler(content.get(), "ipc");

    auto* signals =
        attach_to(view, "morvik-webview-signals",
                  std::make_unique<WebviewSignals>(WebviewSignals{&runtime, entry.label}));
    connect_webview_signals(view, content.get(), signals, entry.drag_drop_enabled);

    auto record = std::make_unique<WebviewRecord>();
    record->label = entry.label;
    record->window_label = window.label;
    record->view = view;
    record->window_origin = origin;
    // The view carries a copy of its label, freed with it, for webview_label_of to read.
    g_object_set_data_full(G_OBJECT(view), label_key, g_strdup(entry.label.c_str()), g_free);
    {
        // The record is stored before loading starts, so that handlers find it from the first page
        // event on. The inner scope drops the lock before the GTK and WebKit calls below, which
        // may run handlers that take it.
        std::lock_guard guard(runtime.webviews_lock);
        runtime.webviews.emplace(entry.label, std::move(record));
    }

    gtk_box_pack_start(box, GTK_WIDGET(view), TRUE, TRUE, 0);
    webkit_web_view_load_uri(view, address->c_str());
    gtk_widget_show(GTK_WIDGET(view));
    gtk_widget_grab_focus(GTK_WIDGET(view));

    // The resize handlers need press and touch events, which reach the widget only if its event
    // mask asks for them.
    gtk_widget_add_events(GTK_WIDGET(view), GDK_BUTTON_PRESS_MASK | GDK_TOUCH_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_resize_press), nullptr);
    g_signal_connect(view, "touch-event", G_CALLBACK(on_resize_press), nullptr);
    return std::nullopt;
}

const char* webview_label_of(WebKitWebView* view) {
    // Null for a null view and for one that create_webview did not label. The text belongs to the
    // view: copy it to keep it after the view is gone.
    return view ? static_cast<const char*>(g_object_get_data(G_OBJECT(view), label_key)) : nullptr;
}

}  // namespace morvik::gtk
