/*
 * Carries the program from process start into the window shell. run_with() makes the builder, has
 * the context built on a thread of its own and hands both to the shell. Failures to create that
 * thread or to run the shell end in a panic, a failed context build in exit status 101.
 */
#include "app/startup.hpp"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "common/panic.hpp"

namespace morvik::app {
namespace {

// Lives on the stack of the thread that starts the job and is shared without a lock: the starter
// reads the result only after joining.
struct ContextJob {
    const ContextBuilder* build;
    std::optional<context::AppContext> result;
};

void* context_thread_main(void* raw) {
    auto* job = static_cast<ContextJob*>(raw);
    set_thread_display_name(context_thread_name);
    // The kernel keeps 15 bytes of a thread name: "generated corva".
    const std::string kernel_name = std::string(context_thread_name).substr(0, 15);
    pthread_setname_np(pthread_self(), kernel_name.c_str());
    try {
        job->result.emplace((*job->build)(context::AssetSet{}));
    } catch (const Panic&) {
        // The report is written; the empty result tells the main thread.
    } catch (const std::exception& e) {
        // panic() itself throws, and an exception leaving a thread's start function would
        // terminate the process before the main thread could print its line.
        try {
            panic(e.what());
        } catch (const Panic&) {
        }
    }
    return nullptr;
}

std::string errno_debug(int code) {
    return std::string("Os { code: ") + std::to_string(code) + ", message: \"" +
           std::strerror(code) + "\" }";
}

}  // namespace

void start_runtime() {
    set_thread_display_name("main");
    std::signal(SIGPIPE, SIG_IGN);
}

context::AppContext build_on_context_thread(const ContextBuilder& build) {
    ContextJob job{&build, std::nullopt};

    // std::thread cannot promise a stack size; pthread attributes can.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int status = pthread_attr_setstacksize(&attributes, context_thread_stack_size);
    pthread_t thread{};
    // The pthread calls return their error number instead of setting errno, so status goes
    // straight into the message.
    if (status == 0) status = pthread_create(&thread, &attributes, context_thread_main, &job);
    pthread_attr_destroy(&attributes);
    if (status != 0) panic("unable to create thread with 8MiB stack: " + errno_debug(status));
    pthread_join(thread, nullptr);

    if (!job.result) {
        std::fputs("the generated Corva `Context` panicked during creation\n", stderr);
        // _Exit runs no exit handlers or static destructors and need not flush streams, hence the
        // explicit flush.
        std::fflush(stderr);
        std::_Exit(101);
    }
    return std::move(*job.result);
}

void run_with(const ContextBuilder& build, const ShellRun& shell_run) {
    auto builder = Builder::with_defaults();
    builder.set_setup([] { return Expected<void>{}; });
    auto context = build_on_context_thread(build);
    if (auto run = shell_run(std::move(builder), std::move(context)); !run)
        panic("error while running corva application: " + run.error());
}

}  // namespace morvik::app
