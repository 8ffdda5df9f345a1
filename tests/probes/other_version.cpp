// Morvik's real start-up and shell built with another version text, so that
// what the program reports about itself can be told from a written-out 1.0.1.

#include "shell/program/program.hpp"

#ifndef MORVIK_DASHBOARD_URL
#error "MORVIK_DASHBOARD_URL must name the dashboard address"
#endif

int main() {
    using namespace morvik;
    return shell::run_program([](context::AssetSet assets) {
        return context::build_context_with(MORVIK_DASHBOARD_URL, "3.14.159", std::move(assets));
    });
}
