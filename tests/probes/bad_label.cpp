// Morvik's real start-up and shell, with a main window entry whose label
// has a space in it. The window must be refused at ready.

#include "context/identity.hpp"
#include "shell/program/program.hpp"

int main() {
    using namespace morvik;
    return shell::run_program([](context::AssetSet assets) {
        auto built = context::build_context_with("http://127.0.0.1:9/", context::product_version,
                                                 std::move(assets));
        built.config.app.windows.at(0).label = "main window";
        return built;
    });
}
