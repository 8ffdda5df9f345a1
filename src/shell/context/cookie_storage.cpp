#include "shell/context/cookie_storage.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "context/cookie_database.hpp"
#include "context/cookie_file.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/timeout.hpp"

namespace morvik::shell {
namespace {

struct CookiesAdding {
    std::size_t left = 0;
    std::size_t failed = 0;
};

// Whether the network process stored a cookie it was given.
bool cookie_stored(GObject* manager, GAsyncResult* result) {
    GError* raw = nullptr;
    const bool stored =
        webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &raw);
    GErrorPtr error(raw);
    return stored;
}

void on_cookie_added(GObject* manager, GAsyncResult* result, gpointer data) {
    auto& adding = *static_cast<CookiesAdding*>(data);
    if (!cookie_stored(manager, result)) ++adding.failed;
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
    // Nothing was written, so no change of the marker's will be heard of.
    if (!cookie_stored(manager, result) && keeper.marker_changes > 0) --keeper.marker_changes;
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

}  // namespace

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
