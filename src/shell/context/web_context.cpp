#include "shell/context/web_context.hpp"

#include <pwd.h>
#include <unistd.h>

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
#include "context/cookie_file.hpp"
#include "context/data_folder.hpp"
#include "context/private_folder.hpp"
#include "i18n/locale.hpp"
#include "shell/bridge/uri_schemes.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/compat.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/context/cookie_storage.hpp"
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

}  // namespace morvik::shell
