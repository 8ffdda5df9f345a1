// Morvik's real start-up and shell with the web process's memory limit fixed
// when it is built, small enough for a page to reach in seconds. Without the
// limit it is the test build itself, with the limit of this machine.

#include "context/identity.hpp"
#include "i18n/locale.hpp"
#include "shell/program/program.hpp"

#ifndef MORVIK_DASHBOARD_URL
#error "MORVIK_DASHBOARD_URL must name the dashboard address"
#endif

int main() {
    using namespace morvik;
    i18n::start(MORVIK_LOCALE_DIR);
    return shell::run_program([](context::AssetSet assets) {
        auto app = context::build_context_with(MORVIK_DASHBOARD_URL, context::product_version,
                                               std::move(assets));
#ifdef MORVIK_WEB_PROCESS_MEMORY_LIMIT_MIB
        app.fixed_memory_limit_mib = MORVIK_WEB_PROCESS_MEMORY_LIMIT_MIB;
#endif
        return app;
    });
}
