/*
 * Runs each task on a GLib thread pool, handing it over as a heap-allocated function that the
 * worker frees after the call.
 */
#include "shell/bridge/task_runner.hpp"

#include <memory>

#include "common/panic.hpp"

namespace morvik::shell {
namespace {

void run_task(gpointer data, gpointer) {
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    exit_on_panic(*task);
}

}  // namespace

ThreadPoolTaskRunner::ThreadPoolTaskRunner(int max_threads)
    : pool_(g_thread_pool_new(run_task, nullptr, max_threads, FALSE, nullptr)) {}

ThreadPoolTaskRunner::~ThreadPoolTaskRunner() {
    // Not immediate, but waiting: tasks still queued are run to the end before the destructor
    // returns.
    g_thread_pool_free(pool_, FALSE, TRUE);
}

void ThreadPoolTaskRunner::spawn(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    g_thread_pool_push(pool_, owned.release(), nullptr);
}

}  // namespace morvik::shell
