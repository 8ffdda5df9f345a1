// The real start-up sequence with a context builder that fails: its version
// text does not parse. The shell is never reached.

#include <cstdio>

#include "app/startup.hpp"

int main(int argc, char**) {
    morvik::app::start_runtime();
    morvik::app::run_with(
        [argc](morvik::context::AssetSet assets) {
            // A bad address instead of a bad version when asked to.
            return argc > 1 ? morvik::context::build_context_with("not a url", "1.0.1",
                                                                  std::move(assets))
                            : morvik::context::build_context_with("https://dashboard.example/",
                                                                  "1.0.x", std::move(assets));
        },
        [](morvik::app::Builder, morvik::context::AppContext) -> morvik::Expected<void> {
            std::fputs("the shell must not run\n", stderr);
            return {};
        });
    return 0;
}
