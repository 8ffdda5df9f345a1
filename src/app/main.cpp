// Morvik: the Morvik web dashboard in a desktop window.

#include "app/gtk/shell.hpp"
#include "app/startup.hpp"
#include "common/panic.hpp"
#include "context/identity.hpp"

#ifndef MORVIK_DASHBOARD_URL
#error "MORVIK_DASHBOARD_URL must name the dashboard address"
#endif

int main() {
    using namespace morvik;
    app::start_runtime();
    exit_on_panic([] {
        app::run_with(
            [](context::AssetSet assets) {
                return context::build_context_with(MORVIK_DASHBOARD_URL, context::product_version,
                                                   std::move(assets));
            },
            gtk::run_shell);
    });
    return 0;
}
