// Morvik: the Morvik web dashboard in a desktop window.

#include "context/identity.hpp"
#include "i18n/locale.hpp"
#include "shell/program/program.hpp"

#ifndef MORVIK_DASHBOARD_URL
#error "MORVIK_DASHBOARD_URL must name the dashboard address"
#endif
#ifndef MORVIK_LOCALE_DIR
#error "MORVIK_LOCALE_DIR must name the folder of Morvik's catalogues"
#endif

// Test builds may fix the web views' compositing (webkit_default or off) to
// run one mode on any machine; the program itself asks the machine.
#ifdef MORVIK_FIXED_COMPOSITING
#define MORVIK_COMPOSITING morvik::graphics::Compositing::MORVIK_FIXED_COMPOSITING
#else
#define MORVIK_COMPOSITING std::nullopt
#endif

int main() {
    using namespace morvik;
    i18n::start(MORVIK_LOCALE_DIR);
    return shell::run_program(
        [](context::AssetSet assets) {
            return context::build_context_with(MORVIK_DASHBOARD_URL, context::product_version,
                                               std::move(assets));
        },
        MORVIK_COMPOSITING);
}
