/*
 * Brings up the GTK side of the program and keeps it running. run_program() enters through the
 * start-up sequence, which hands the built context to run_shell(); that fills one Runtime step by
 * step and enters the loop, whose ready callback creates the configured windows. Runtime keeps
 * webviews and windows in two maps with separate locks, and both are looked up by label. A wrong
 * thread or a failed registration comes back as text, while a missing display or a failed set-up
 * step panics.
 */
#include "app/gtk/shell.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/gtk/runtime.hpp"
#include "bridge/gtk/task_runner.hpp"
#include "bridge/message_carrier.hpp"
#include "common/panic.hpp"
#include "context/addresses.hpp"
#include "context/gtk/window.hpp"

namespace morvik::gtk {
namespace {

// Main thread: the thread that entered main, where GLib's default context lives.
bool on_main_thread() {
    // On Linux the first thread's id equals the process id; threads started later have other ids.
    return getpid() == gettid();
}

// Windows come first, then the assets' set-up, then the builder's step, which can therefore count
// on the windows. The first error panics, so nothing after it is tried.
void create_configured_windows(Runtime& runtime) {
    for (const auto& entry : runtime.app.config.app.windows) {
        if (!entry.create) continue;
        if (auto error = create_window(runtime, entry)) panic("Failed to setup app: " + *error);
    }
    runtime.app.assets.setup();
    if (auto error = runtime.builder.setup()) panic("Failed to setup app: " + *error);
}

}  // namespace

Runtime::Runtime(app::Builder b, context::AppContext context)
    : builder(std::move(b)), app(std::move(context)) {}

// Gives null both for an unknown label and for a record that has no view, so callers need one
// test.
WebviewRecord* Runtime::find_webview(std::string_view label) {
    std::lock_guard guard(webviews_lock);
    auto it = webviews.find(label);
    return it == webviews.end() || !it->second->view ? nullptr : it->second.get();
}

// The window label is copied out and webviews_lock released before windows_lock is taken, so the
// two are not held together here; the window's own lock nests inside windows_lock. An unknown
// webview gives an empty string, and a window missing from the map gives the label recorded with
// the webview.
std::string Runtime::window_label_of(std::string_view webview_label) {
    std::string window;
    {
        std::lock_guard guard(webviews_lock);
        auto it = webviews.find(webview_label);
        if (it == webviews.end()) return {};
        window = it->second->window_label;
    }
    std::lock_guard guard(windows_lock);
    auto it = windows.find(window);
    if (it == windows.end()) return window;
    std::lock_guard window_guard(it->second->lock);
    return it->second->label;
}

// The label is looked up when the script runs, not when it is queued, so a script whose webview
// has gone by then is dropped without an error.
void Runtime::evaluate(std::string webview_label, std::string script) {
    auto run = [this, label = std::move(webview_label), script = std::move(script)] {
        if (auto* record = find_webview(label))
            webkit_web_view_evaluate_javascript(record->view, script.data(),
                                                static_cast<gssize>(script.size()), nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
    };
    // Replies made on the GUI thread run at once; others wait for the loop.
    if (g_main_context_is_owner(g_main_context_default()))
        run();
    else
        loop.post(std::move(run));
}

std::optional<std::string> run_shell(app::Builder builder, context::AppContext context) {
    if (!on_main_thread()) return "the event loop can only be created on the main thread";

    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        panic(
            std::string("Failed to initialize gtk backend!: no display could be opened (DISPLAY=") +
            (display ? display : "unset") + ", WAYLAND_DISPLAY=" + (wayland ? wayland : "unset") +
            ")");
    }

    // Leaked on purpose: the process ends inside the loop and every callback
    // holds a pointer to it until then.
    auto* runtime = std::make_unique<Runtime>(std::move(builder), std::move(context)).release();

    // No application id (the GTK id switch is off): no single-instance
    // behaviour, so every start is its own process with its own window.
    runtime->gtk_app.reset(gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS));
    GErrorPtr error;
    {
        GError* raw = nullptr;
        g_application_register(G_APPLICATION(runtime->gtk_app.get()), nullptr, &raw);
        error.reset(raw);
    }
    if (error) return std::string("failed to register the GTK application: ") + error->message;
    // GApplication logs a warning when it is activated with no handler connected, so an empty one
    // is connected.
    g_signal_connect(runtime->gtk_app.get(), "activate",
                     G_CALLBACK(+[](GApplication*, gpointer) {}), nullptr);

    if (!gdk_display_get_default())
        panic("GdkDisplay not found. This usually means `gkt_init` hasn't called yet.");

    runtime->environment = app::record_environment();
    {
        std::error_code ignored;
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
        // The diagnostic log has no output in this program.
        (void)app::appimage_warning(runtime->environment, executable,
                                    std::filesystem::temp_directory_path(ignored));
    }

    // The order matters: the families are given the task pool, and the intake is given the
    // families.
    runtime->tasks = std::make_unique<ThreadPoolTaskRunner>();
    runtime->families = bridge::make_builtin_families(
        runtime->app.authority->catalogue(), bridge::pending_channel_data(), *runtime->tasks);
    runtime->intake = std::make_unique<bridge::Intake>(
        *runtime->app.authority, runtime->families,
        bridge::IntakeSettings{.invoke_key = runtime->builder.invoke_key,
                               .app_url = context::application_url(runtime->app.config),
                               .app_schemes = {}},
        [](std::string_view line) {
            std::string text(line);
            // The newline joins the text before the single write, so that lines from different
            // threads do not run into each other.
            text += '\n';
            std::fwrite(text.data(), 1, text.size(), stderr);
        });

    runtime->loop.run([runtime] { create_configured_windows(*runtime); });
}

int run_program(const app::ContextBuilder& build) {
    app::start_runtime();
    exit_on_panic([&] { app::run_with(build, run_shell); });
    return 0;
}

}  // namespace morvik::gtk
