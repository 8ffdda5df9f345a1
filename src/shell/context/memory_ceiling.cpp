/*
 * Turns a memory ceiling into WebKit memory pressure settings and hands them to the processes that
 * run under it. The ceiling comes from a fixed limit or, without one, from the machine's physical
 * memory. One helper builds the settings object; network processes get it through a process-wide
 * call, web processes through a property given as their context is constructed.
 * new_web_context_under leaves the network limit to its caller, while the ephemeral variant sets
 * both.
 */
#include "shell/context/memory_ceiling.hpp"

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvik::shell {
namespace {

std::optional<std::uint64_t> physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a value it cannot tell, which would turn into a huge number once cast
    // to unsigned.
    if (pages <= 0 || page_size <= 0) return std::nullopt;
    // Both factors are widened before the multiplication, so a 32-bit long cannot overflow:
    // 4194304 pages of 4096 bytes give 17179869184 bytes, 16 GiB.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

using MemoryPressureSettingsPtr =
    std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)>;

MemoryPressureSettingsPtr memory_pressure_settings(const context::MemoryCeiling& ceiling) {
    MemoryPressureSettingsPtr settings(webkit_memory_pressure_settings_new(),
                                       &webkit_memory_pressure_settings_free);
    // WebKit checks each threshold against the others as it is set and
    // ignores one out of order. Ours all lie above its defaults, so they go
    // in from the top down.
    webkit_memory_pressure_settings_set_memory_limit(settings.get(), ceiling.limit_mib);
    webkit_memory_pressure_settings_set_kill_threshold(settings.get(), ceiling.kill_threshold);
    // A conservative threshold of 0.6, say, would be refused if it were set while strict still
    // stood at 0.5.
    webkit_memory_pressure_settings_set_strict_threshold(settings.get(), ceiling.strict_threshold);
    webkit_memory_pressure_settings_set_conservative_threshold(settings.get(),
                                                               ceiling.conservative_threshold);
    webkit_memory_pressure_settings_set_poll_interval(settings.get(),
                                                      ceiling.poll_interval_seconds);
    return settings;
}

}  // namespace

context::MemoryCeiling web_process_memory_ceiling(const context::AppContext& app) {
    // A fixed limit wins without the machine being asked. Otherwise an unknown memory size goes on
    // as an empty optional, and memory_ceiling_for settles what applies then.
    if (app.fixed_memory_limit_mib) return context::memory_ceiling_at(*app.fixed_memory_limit_mib);
    return context::memory_ceiling_for(physical_memory_bytes());
}

void limit_network_processes(const context::MemoryCeiling& ceiling) {
    // WebKit keeps a copy of the settings.
    webkit_website_data_manager_set_memory_pressure_settings(
        memory_pressure_settings(ceiling).get());
}

GObjectPtr<WebKitWebContext> new_web_context_under(const context::MemoryCeiling& ceiling,
                                                   WebKitWebsiteDataManager* data) {
    const auto settings = memory_pressure_settings(ceiling);
    // The context keeps a copy of the settings.
    auto* context = data ? g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                        "memory-pressure-settings", settings.get(), nullptr)
                         : g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings",
                                        settings.get(), nullptr);
    return GObjectPtr<WebKitWebContext>(WEBKIT_WEB_CONTEXT(context));
}

GObjectPtr<WebKitWebContext> new_ephemeral_web_context_under(
    const context::MemoryCeiling& ceiling) {
    limit_network_processes(ceiling);
    GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new_ephemeral());
    // The context holds its own reference to the data manager, so the local one may end with this
    // function.
    return new_web_context_under(ceiling, data.get());
}

}  // namespace morvik::shell
