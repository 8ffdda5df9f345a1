/*
 * Tasks from any thread go into one locked queue; the thread that owns the default main context
 * empties it in posting order, then lets GTK handle events, in turn, until an exit code is set.
 */
#include "shell/common/event_loop.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "common/panic.hpp"

namespace morvik::shell {

void EventLoop::post(Task task) {
    {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(task));
    }
    g_main_context_wakeup(g_main_context_default());
}

void EventLoop::run_on_gui_thread(Task task) {
    if (g_main_context_is_owner(g_main_context_default()))
        task();
    else
        post(std::move(task));
}

void EventLoop::drain() {
    for (;;) {
        Task task;
        {
            std::lock_guard guard(lock_);
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Run with the lock released, so a task may post another; that one runs in this same pass.
        exit_on_panic(task);
    }
}

void EventLoop::run(const Task& on_ready) {
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) std::_Exit(1);

    exit_on_panic(on_ready);
    while (!exit_code_) {
        drain();
        // A drained task may have asked to exit; the iteration below would block until some event
        // came.
        if (exit_code_) break;
        gtk_main_iteration_do(TRUE);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(*exit_code_);
}

}  // namespace morvik::shell
