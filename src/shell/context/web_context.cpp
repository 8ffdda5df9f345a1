#include "shell/context/web_context.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "common/page_names.hpp"
#include "common/panic.hpp"
#include "context/automation.hpp"
#include "context/cookie_database.hpp"
#include "context/cookie_file.hpp"
#include "context/data_folder.hpp"
#include "context/private_folder.hpp"
#include "i18n/locale.hpp"
#include "shell/bridge/uri_schemes.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/compat.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/timeout.hpp"
#include "shell/context/memory_ceiling.hpp"
#include "shell/permissions/notifications.hpp"

namespace morvik::shell {
namespace {

std::string io_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

const char* home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : nullptr;
}

bool automation_requested() {
    const char* value = std::getenv(context::automation_variable);
    return context::automation_requested(value ? std::optional<std::string_view>(value)
                                               : std::nullopt);
}

// WebDriver asks for a browsing context: hand it the main web view, so that a
// session drives the real window.
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* runtime = static_cast<Runtime*>(data);
    std::lock_guard guard(runtime->webviews_lock);
    for (auto& [label, record] : runtime->webviews)
        if (record->view) return record->view;
    return nullptr;
}

// The driver reports this name and version as the session's browserName and
// browserVersion: the package's own, so that they follow a version bump.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    exit_on_panic([&] {
        const auto& package = static_cast<Runtime*>(data)->app.package;
        std::unique_ptr<WebKitApplicationInfo, decltype(&webkit_application_info_unref)> info(
            webkit_application_info_new(), &webkit_application_info_unref);
        webkit_application_info_set_name(info.get(), package.name.c_str());
        webkit_application_info_set_version(info.get(), package.version.major,
                                            package.version.minor, package.version.patch);
        webkit_automation_session_set_application_info(session, info.get());
        g_signal_connect(session, "create-web-view",
                         G_CALLBACK(guarded<on_automation_create_web_view>), data);
    });
}

// Everything a web process renders comes from the network: it runs under
// bubblewrap, in namespaces of its own that show it the system folders and
// only the few user folders WebKit picks. Where bubblewrap, or the D-Bus
// proxy WebKit starts under it for the session's buses, cannot start, WebKit
// would abort on the first web process, so the check made at start-up decides
// first, and web content runs unconfined after one warning line.
// No path is added to the sandbox: cookies and storage are kept by the network
// process, which runs outside it, WebKit mounts the media-keys folder itself,
// the bridge schemes are answered in this process, and file drops never reach
// the page.
void enable_sandbox(Runtime& runtime, WebKitWebContext* context, bool first) {
    const auto& usable = runtime.sandbox.usable();
    if (usable) {
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    } else if (first) {
        const std::string line = app::sandbox_warning(usable.error()) + '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

struct CookiesAdding {
    std::size_t left = 0;
    std::size_t failed = 0;
};

void on_cookie_added(GObject* manager, GAsyncResult* result, gpointer data) {
    auto& adding = *static_cast<CookiesAdding*>(data);
    GError* raw = nullptr;
    if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &raw)) {
        GErrorPtr error(raw);
        ++adding.failed;
    }
    --adding.left;
}

// Adds the cookies of a text cookie file to the database, each as libsoup's
// text storage read it, and waits until the network process has them all:
// the dashboard's first request must carry them. True when every one went in.
bool add_text_cookies(WebKitCookieManager* manager,
                      const std::vector<context::TextCookie>& cookies) {
    CookiesAdding adding;
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    for (const auto& c : cookies) {
        if (c.expires <= now) continue;  // expired since the file was read
        const auto max_age = std::min<std::uint64_t>(c.expires - now, G_MAXINT);
        std::unique_ptr<SoupCookie, decltype(&soup_cookie_free)> cookie(
            soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(), c.path.c_str(),
                            static_cast<int>(max_age)),
            &soup_cookie_free);
        soup_cookie_set_secure(cookie.get(), c.secure);
        soup_cookie_set_http_only(cookie.get(), c.http_only);
        if (c.same_site)
            soup_cookie_set_same_site_policy(cookie.get(), *c.same_site == context::SameSite::strict
                                                               ? SOUP_SAME_SITE_POLICY_STRICT
                                                           : *c.same_site == context::SameSite::lax
                                                               ? SOUP_SAME_SITE_POLICY_LAX
                                                               : SOUP_SAME_SITE_POLICY_NONE);
        ++adding.left;
        webkit_cookie_manager_add_cookie(manager, cookie.get(), nullptr, guarded<on_cookie_added>,
                                         &adding);
    }
    // Before the window shows or anything loads; WebKit's answers come
    // through the default context. Nothing that runs meanwhile makes a web
    // context: the one window's is this one.
    while (adding.left > 0) g_main_context_iteration(nullptr, TRUE);
    return adding.failed == 0;
}

// How long the cookie database may go unsettled after a change: short,
// since a deletion is final only once it is settled, and long enough that
// the cookies a page sets at once are settled together.
constexpr std::chrono::milliseconds settle_wait{200};
// How long a clean close waits for the network process to settle it.
constexpr std::chrono::milliseconds settle_at_close{1000};

// The cookie database of a web context while the network process writes it
// (see context/cookie_database.hpp): soon after each change, the network
// process stores the marker cookie, and that write settles the change.
struct CookieKeeper {
    CookieKeeper(WebKitCookieManager* cookie_manager, const std::filesystem::path& folder)
        : manager(cookie_manager), run(folder) {}

    WebKitCookieManager* manager;
    context::CookieRun run;
    Timeout settle;
    // A change has come since the last marker was asked for.
    bool due = false;
    // Markers asked for whose own change has yet to be heard of: the network
    // process tells of changes in the order it writes them, so the first
    // change heard of after a marker was asked for is the marker's, or one
    // written before it, which the marker settles.
    unsigned marker_changes = 0;
    // Markers not yet stored.
    unsigned writing = 0;
    std::uint64_t markers = 0;
};

void on_marker_stored(GObject* manager, GAsyncResult* result, gpointer data) {
    auto& keeper = *static_cast<CookieKeeper*>(data);
    GError* raw = nullptr;
    if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &raw)) {
        GErrorPtr error(raw);
        // Nothing was written, so no change of the marker's will be heard of.
        if (keeper.marker_changes > 0) --keeper.marker_changes;
    }
    --keeper.writing;
}

void store_marker(CookieKeeper& keeper) {
    keeper.settle.stop();
    keeper.due = false;
    ++keeper.marker_changes;
    ++keeper.writing;
    // A value of its own each time, so that each store is a write.
    const std::string value = std::to_string(++keeper.markers);
    constexpr int a_year = 365 * 24 * 3600;
    std::unique_ptr<SoupCookie, decltype(&soup_cookie_free)> cookie(
        soup_cookie_new(context::cookie_settle_marker_name, value.c_str(),
                        context::cookie_settle_marker_host, "/", a_year),
        &soup_cookie_free);
    soup_cookie_set_http_only(cookie.get(), TRUE);
    webkit_cookie_manager_add_cookie(keeper.manager, cookie.get(), nullptr,
                                     guarded<on_marker_stored>, &keeper);
}

void on_cookies_changed(WebKitCookieManager*, gpointer data) {
    auto& keeper = *static_cast<CookieKeeper*>(data);
    if (keeper.marker_changes > 0) {
        --keeper.marker_changes;
        return;
    }
    keeper.due = true;
    keeper.settle.start(settle_wait, [&keeper] { store_marker(keeper); });
}

// WebKit's SQLite storage writes each change of a cookie in a transaction,
// so that a crash or a full disk never costs a cookie stored before; the
// text storage rewrote the whole file in place on every change. A text file
// of an earlier Morvik is taken in once, before the dashboard loads.
void keep_cookies(WebKitWebContext* context, WebKitWebsiteDataManager* data,
                  const std::filesystem::path& folder) {
    const auto now = std::time(nullptr);
    // SQLite would follow a link in the database's place or a journal's.
    context::move_cookie_links_aside(folder, now);
    const auto import = context::take_text_cookie_file(folder, now);
    auto* manager = webkit_website_data_manager_get_cookie_manager(data);
    auto* keeper = attach_to(context, std::make_unique<CookieKeeper>(manager, folder));
    // Before the network process opens it; never while another Morvik's may
    // write it. On failure WebKit's storage goes on as it is.
    if (keeper->run.alone())
        context::prepare_cookie_database(folder / "cookies", static_cast<std::int64_t>(now));
    keeper->run.share();
    const std::string cookies = (folder / "cookies").string();
    webkit_cookie_manager_set_persistent_storage(manager, cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    g_signal_connect(manager, "changed", G_CALLBACK(guarded<on_cookies_changed>), keeper);
    if (import && add_text_cookies(manager, import->cookies))
        context::finish_text_cookie_import(*import, now);
}

// The page's navigator.language and the Accept-Language header both follow
// the user's languages: without a list of its own the sandboxed web process
// says en-US, as it cannot read the user's locale, while the network process
// sends the locale's. A LOCPATH the user set holds locales too.
void speak_the_users_languages(WebKitWebContext* context) {
    const auto languages = i18n::preferred_languages();
    if (!languages.empty()) {
        std::vector<const char*> list;
        for (const auto& language : languages) list.push_back(language.c_str());
        list.push_back(nullptr);
        webkit_web_context_set_preferred_languages(context, list.data());
    }
    if (const char* locpath = std::getenv("LOCPATH"))
        for (const auto& folder : i18n::locale_folders(locpath))
            if (std::error_code unreadable; std::filesystem::is_directory(folder, unreadable))
                webkit_web_context_add_path_to_sandbox(context, folder.c_str(), TRUE);
}

GObjectPtr<WebKitWebContext> new_web_context(Runtime& runtime,
                                             const std::optional<std::filesystem::path>& folder,
                                             bool first) {
    GObjectPtr<WebKitWebContext> context;
    const auto ceiling = web_process_memory_ceiling(runtime.app);
    limit_network_processes(ceiling);
    if (folder) {
        const std::string dir = folder->string();
        GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
            "base-data-directory", dir.c_str(), "base-cache-directory", dir.c_str(), nullptr));
        context = new_web_context_under(ceiling, data.get());
        keep_cookies(context.get(), data.get(), *folder);
    } else {
        context = new_web_context_under(ceiling, nullptr);
    }
    use_webkit_scrollbars(context.get());
    remember_notification_answers(context.get(), folder);
    enable_sandbox(runtime, context.get(), first);
    speak_the_users_languages(context.get());
    if (first && automation_requested()) {
        webkit_web_context_set_automation_allowed(context.get(), TRUE);
        g_signal_connect(context.get(), "automation-started",
                         G_CALLBACK(guarded<on_automation_started>), &runtime);
    }
    return context;
}

}  // namespace

Expected<std::optional<std::filesystem::path>> prepare_data_folder(
    const context::WindowConfig& entry, const context::Config& config) {
    auto folder = context::choose_data_folder(entry.data_directory, config.identity.identifier,
                                              std::getenv("XDG_DATA_HOME"), home_folder());
    if (folder) {
        if (auto error = context::make_private_folder(*folder))
            return Unexpected{io_error_text(error.value())};
        // Before the web context reads it: libsoup would lose every cookie
        // behind damage in it.
        context::mend_cookie_file(*folder / "cookies", std::time(nullptr));
    }
    return folder;
}

WebKitWebContext* shared_web_context(Runtime& runtime,
                                     const std::optional<std::filesystem::path>& folder,
                                     const std::string& webview_label, const std::string& origin) {
    std::lock_guard guard(runtime.contexts_lock);
    std::optional<std::string> key;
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
    for (const char* scheme : page_names::bridge_schemes)
        if (record.schemes.insert(scheme).second)
            register_bridge_scheme(runtime, record.context.get(), scheme, origin);
    return record.context.get();
}

void settle_cookies(Runtime& runtime) {
    std::vector<CookieKeeper*> keepers;
    {
        std::lock_guard guard(runtime.contexts_lock);
        for (auto& [folder, record] : runtime.contexts)
            if (auto* keeper = state_of<CookieKeeper>(record.context.get()))
                keepers.push_back(keeper);
    }
    bool waited_enough = false;
    Timeout give_up;
    give_up.start(settle_at_close, [&waited_enough] { waited_enough = true; });
    for (auto* keeper : keepers) {
        if (keeper->due) store_marker(*keeper);
        while (keeper->writing > 0 && !waited_enough) g_main_context_iteration(nullptr, TRUE);
    }
}

}  // namespace morvik::shell
