// Morvik: the Morvik web dashboard in a desktop window.

#include "app/gtk/shell.hpp"
#include "context/identity.hpp"

#ifndef MORVIK_DASHBOARD_URL
#error "MORVIK_DASHBOARD_URL must name the dashboard address"
#endif

int main() {
    using namespace morvik;
    return gtk::run_program([](context::AssetSet assets) {
        return context::build_context_with(MORVIK_DASHBOARD_URL, context::product_version,
                                           std::move(assets));
    });
}
