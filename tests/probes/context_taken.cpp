// Morvik's real start-up and shell while another thread owns GLib's default
// main context: the event loop cannot take it and the process ends with 1.

#include <glib.h>

#include <future>
#include <thread>

#include "context/identity.hpp"
#include "shell/program/program.hpp"

int main() {
    using namespace morvik;
    std::promise<void> taken;
    std::thread owner([&taken] {
        g_main_context_acquire(g_main_context_default());
        taken.set_value();
        for (;;) g_usleep(G_USEC_PER_SEC);
    });
    owner.detach();
    taken.get_future().wait();
    return shell::run_program([](context::AssetSet assets) {
        return context::build_context_with("http://127.0.0.1:9/", context::product_version,
                                           std::move(assets));
    });
}
