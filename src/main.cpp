// Morvik: the Morvik web dashboard in a desktop window.

#include "context/identity.hpp"
#include "shell/shell.hpp"

#ifndef MORVIK_DASHBOARD_URL
#error "MORVIK_DASHBOARD_URL must name the dashboard address"
#endif

int main() {
    using namespace morvik;
    return shell::run_program([](context::AssetSet assets) {
        return context::build_context_with(MORVIK_DASHBOARD_URL, context::product_version,
                                           std::move(assets));
    });
}
