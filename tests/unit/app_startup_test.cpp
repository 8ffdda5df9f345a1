/*
 * Checks the thread the Corva context is built on, the invoke key, and what the program prints
 * when building the context fails. The thread's properties are read from inside the build
 * callback, as it is the code that runs there. The failure ends the whole process, so it is
 * provoked in a separate probe program whose stderr and exit status are collected and compared.
 */
#include "app/startup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/builder.hpp"
#include "common/panic.hpp"

// POSIX leaves it to the program to declare this variable; the probe is started with the same
// environment as the tests.
extern char** environ;

namespace morvik::app {
namespace {

// The callback writes to locals of this test through references, and they are read only after the
// build has returned its context.
TEST(ContextThread, HasAnEightMebibyteStackAndItsKernelName) {
    std::size_t stack_size = 0;
    std::string kernel_name;
    std::string display_name;
    auto context = build_on_context_thread([&](context::AssetSet assets) {
        pthread_attr_t attributes;
        // Fills in the attributes of the running thread, which must be destroyed afterwards to
        // release what they hold.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack_size);
        pthread_attr_destroy(&attributes);
        // Linux keeps at most 15 characters of a thread name, so the kernel shows "generated
        // corva" while the program's own display name is longer.
        std::ifstream comm("/proc/self/task/" + std::to_string(gettid()) + "/comm");
        std::getline(comm, kernel_name);
        display_name = morvik::thread_display_name();
        return context::build_context_with("https://dashboard.example/", "1.0.1",
                                           std::move(assets));
    });
    EXPECT_EQ(stack_size, 8u * 1024 * 1024);
    EXPECT_EQ(kernel_name, "generated corva");
    EXPECT_EQ(display_name, "generated corva context creation");
    EXPECT_EQ(context.package.version.to_string(), "1.0.1");
}

// Z85 writes 4 bytes as 5 characters, so 20 characters stand for 16 bytes. Two builders must not
// share a key.
TEST(InvokeKey, IsTwentyZ85CharactersAndFreshEachTime) {
    const std::string alphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    auto a = Builder::with_defaults().invoke_key;
    auto b = Builder::with_defaults().invoke_key;
    EXPECT_EQ(a.size(), 20u);
    EXPECT_EQ(a.find_first_not_of(alphabet), std::string::npos);
    EXPECT_NE(a, b);
}

struct Outcome {
    // The exit status, or -1 if the process did not exit by itself, for example because of a
    // signal.
    int status;
    std::string err;
};

// Starts a program with its stderr connected to a pipe and waits for it to end. The arguments are
// taken by value because argv points into these strings, which must stay in place until the
// program has started.
Outcome run_probe(std::vector<std::string> args) {
    std::array<int, 2> pipe_fds{};
    // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a function
    // that returns one.
    EXPECT_EQ(pipe(pipe_fds.data()), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The pipe reports its end only when no write end is open, so with this one left open the loop
    // below would wait forever.
    close(pipe_fds[1]);
    std::string err;
    std::array<char, 4096> buffer{};
    for (ssize_t got; (got = read(pipe_fds[0], buffer.data(), buffer.size())) > 0;)
        err.append(buffer.data(), static_cast<std::size_t>(got));
    close(pipe_fds[0]);
    int status = 0;
    // Comes after the reading: a child that fills the pipe would block, and waiting for it first
    // would never finish.
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

TEST(FailingContext, ReportsOnTheContextThreadThenOneLineAndExits101) {
    // The whole of stderr must fit this expression, so one extra line fails the test. The first
    // group captures the panic's own message.
    const std::regex report(
        "\nthread 'generated corva context creation' \\(\\d+\\) panicked at src/[^:]+:\\d+:\\d+:\n"
        "([^\n]+)\n"
        "note: [^\n]+\n"
        "the generated Corva `Context` panicked during creation\n");
    // Without an argument the probe fails over its version, with "address" over its URL; the
    // report around the message is the same in both.
    for (bool bad_address : {false, true}) {
        std::vector<std::string> args{MORVIK_FAILING_CONTEXT_PROBE};
        if (bad_address) args.emplace_back("address");
        auto outcome = run_probe(args);
        EXPECT_EQ(outcome.status, 101);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(outcome.err, match, report)) << outcome.err;
        EXPECT_NE(match[1].str().find(bad_address ? "relative URL without a base" : "1.0.x"),
                  std::string::npos)
            << match[1];
    }
}

}  // namespace
}  // namespace morvik::app
