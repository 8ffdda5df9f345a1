#include "shell/program/program.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bridge/channel_store.hpp"
#include "common/panic.hpp"
#include "context/addresses.hpp"
#include "i18n/locale.hpp"
#include "shell/app/runtime.hpp"
#include "shell/bridge/key_mismatch_lines.hpp"
#include "shell/bridge/task_runner.hpp"
#include "shell/common/desktop.hpp"
#include "shell/graphics/gl_signals.hpp"
#include "shell/window.hpp"

namespace morvik::shell {
namespace {

// Main thread: the thread that entered main, where GLib's default context lives.
bool on_main_thread() {
    return getpid() == gettid();
}

void create_configured_windows(Runtime& runtime) {
    for (const auto& entry : runtime.app.config.app.windows) {
        if (!entry.create) continue;
        if (auto made = create_window(runtime, entry); !made)
            panic("Failed to setup app: " + made.error());
    }
    runtime.app.assets.setup();
    if (auto set_up = runtime.builder.setup(); !set_up)
        panic("Failed to setup app: " + set_up.error());
}

}  // namespace

Expected<void> run_shell(app::Builder builder, context::AppContext context,
                         std::optional<graphics::Compositing> compositing,
                         StartSwitches switches_set) {
    if (!on_main_thread())
        return Unexpected{"the event loop can only be created on the main thread"};

    // Started before GTK so that the bubblewrap run, and a GL probe when one
    // is needed, overlap GTK's start-up.
    app::SandboxCheck sandbox;
    auto compositing_check = start_compositing_check(compositing);

    // The desktop ties the window to its launcher and icon by the program
    // name: the xdg-shell app_id on Wayland (the application has no id) and
    // WM_CLASS on X11. GDK reads it when it opens the display.
    const std::string& desktop_id = context.config.identity.identifier;
    g_set_prgname(desktop_id.c_str());
    // What sound settings and the like show, instead of the program name.
    if (const auto& name = context.config.identity.product_name)
        g_set_application_name(name->c_str());

    // The user's locale was taken at start (i18n::start), not by GTK, which
    // warns on the terminal when the environment names a locale this
    // computer lacks; Morvik then shows its English texts and says nothing.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        panic(
            std::string("Failed to initialize gtk backend!: no display could be opened (DISPLAY=") +
            (display ? display : "unset") + ", WAYLAND_DISPLAY=" + (wayland ? wayland : "unset") +
            ")");
    }
    // GDK has just made the X11 class a capitalised program name; the
    // launcher's StartupWMClass names the program name itself.
    gdk_set_program_class(desktop_id.c_str());
    // Bars and dialogs mirror when Morvik's texts are a right-to-left language.
    gtk_widget_set_default_direction(i18n::right_to_left() ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);

    // Leaked on purpose: the process ends inside the loop and every callback
    // holds a pointer to it until then.
    auto* runtime =
        std::make_unique<Runtime>(std::move(builder), std::move(context), std::move(sandbox))
            .release();
    runtime->compositing = std::move(compositing_check);

    // No application id (the GTK id switch is off): no single-instance
    // behaviour, so every start is its own process with its own window.
    runtime->gtk_app.reset(gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS));
    GErrorPtr error;
    {
        GError* raw = nullptr;
        g_application_register(G_APPLICATION(runtime->gtk_app.get()), nullptr, &raw);
        error.reset(raw);
    }
    if (error)
        return Unexpected{std::string("failed to register the GTK application: ") + error->message};
    g_signal_connect(runtime->gtk_app.get(), "activate",
                     G_CALLBACK(+[](GApplication*, gpointer) {}), nullptr);

    if (!gdk_display_get_default())
        panic("GdkDisplay not found. This usually means `gkt_init` hasn't called yet.");
    // The switches are for Morvik's own web processes, not for the browser
    // or the mail client it starts.
    if (switches_set.compositing)
        keep_out_of_launches(gdk_display_get_default(), graphics::webkit_compositing_switch);
    if (switches_set.shared_memory)
        keep_out_of_launches(gdk_display_get_default(), graphics::webkit_shared_memory_switch);
    if (switches_set.gpu_answers) {
        keep_out_of_launches(gdk_display_get_default(), graphics::webkit_render_device_variable);
        keep_out_of_launches(gdk_display_get_default(), graphics::webkit_nvidia_check_switch);
    }

    runtime->environment = app::record_environment();
    {
        std::error_code ignored;
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
        // The diagnostic log has no output in this program.
        (void)app::appimage_warning(runtime->environment, executable,
                                    std::filesystem::temp_directory_path(ignored));
    }

    runtime->tasks = std::make_unique<ThreadPoolTaskRunner>();
    runtime->families = bridge::make_builtin_families(
        runtime->app.authority->catalogue(), bridge::pending_channel_data(), *runtime->tasks);
    runtime->intake = std::make_unique<bridge::Intake>(
        *runtime->app.authority, runtime->families,
        bridge::IntakeSettings{.invoke_key = runtime->builder.invoke_key,
                               .app_url = context::application_url(runtime->app.config),
                               .app_schemes = {}},
        key_mismatch_writer());

    runtime->loop.run([runtime] { create_configured_windows(*runtime); });
}

int run_program(const app::ContextBuilder& build,
                std::optional<graphics::Compositing> compositing) {
    // First of all, before the context thread, the sandbox check and the
    // GL probe: setenv is safe only while no thread of ours runs.
    const StartSwitches switches_set = set_compositing_switch_at_start(compositing);
    app::start_runtime();
    exit_on_panic([&] {
        app::run_with(
            build, [compositing, switches_set](app::Builder builder, context::AppContext context) {
                return run_shell(std::move(builder), std::move(context), compositing, switches_set);
            });
    });
    return 0;
}

}  // namespace morvik::shell
