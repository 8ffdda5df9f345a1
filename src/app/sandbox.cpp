/*
 * Finds out by trying whether web processes could start under bubblewrap on this machine.
 * sandbox_usable() tests that both programs are executable, then that the bus folders can be
 * bound, and last runs bubblewrap on a trivial command; the first failure ends the check and gives
 * the reason. SandboxCheck does this once on another thread and keeps the answer, and callers that
 * come early wait for it.
 */
#include "app/sandbox.hpp"

#include "app/environment.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/bus_address.hpp"
#include "common/unique_fd.hpp"

extern char** environ;

namespace morvik::app {
namespace {

Unexpected<std::string> cannot_run(const std::string& path, int error) {
    return Unexpected{path + " cannot be run: " + std::strerror(error)};
}

// Leading line breaks are skipped, so "\nbwrap: a\nb" gives "bwrap: a"; text of line breaks alone
// gives an empty string, which the caller takes as no message.
std::string first_line(const std::string& text) {
    const auto start = text.find_first_not_of("\r\n");
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// Reads the child's standard error until it closes it, for at most `limit`.
// False when the limit passed first.
bool read_until_closed(int fd, std::string& text, std::chrono::milliseconds limit) {
    // Fixed once, so that neither interrupted calls nor a child that keeps writing can stretch the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<char, 512> buffer{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        // Zero means that no process holds the write end any more. A read error also counts as
        // closed, and the exit status then decides.
        if (got <= 0) return true;
        // Reading goes on after the text is full, since a child blocked on a full pipe would never
        // exit. The text ends below 4096 + 512 bytes.
        if (text.size() < 4096) text.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

// Runs bubblewrap the way a web process launch needs it to work: new user,
// mount, PID, network, IPC and UTS namespaces, with /proc and /dev mounted.
Expected<void> run_bubblewrap(const std::string& path) {
    int ends[2];
    // Close-on-exec keeps both ends out of the child; only the copy that dup2 makes as descriptor
    // 2 survives the exec.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return Unexpected{"no pipe for " + path + ": " + std::strerror(errno)};
    UniqueFd read_end(ends[0]);
    UniqueFd write_end(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, write_end.get(), 2);
    std::vector<std::string> words = {path,
                                      "--ro-bind",
                                      "/",
                                      "/",
                                      "--proc",
                                      "/proc",
                                      "--dev",
                                      "/dev",
                                      "--unshare-all",
                                      "--die-with-parent",
                                      "true"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return cannot_run(path, spawned);
    // While this process held its own write end, the read below could never see the end of the
    // stream and would run into the time limit.
    write_end.reset();

    std::string errors;
    const bool finished = read_until_closed(read_end.get(), errors, std::chrono::seconds(5));
    // Must come before the wait, which has no time limit of its own.
    if (!finished) kill(pid, SIGKILL);
    int status = 0;
    // The child is collected after a kill too, so it does not stay behind as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status, which after the kill above would only report signal 9.
    if (!finished) return Unexpected{path + " did not finish within 5 s"};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    // Bubblewrap's own message says more than a status number, so the signal and the exit status
    // are reported only when it wrote none.
    if (auto line = first_line(errors); !line.empty()) return Unexpected{path + " failed: " + line};
    if (WIFSIGNALED(status))
        return Unexpected{path + " was ended by signal " + std::to_string(WTERMSIG(status))};
    return Unexpected{path + " exited with status " + std::to_string(WEXITSTATUS(status))};
}

// Whether every bus socket's folder can be bound into the D-Bus proxy's
// sandbox, with the reason of the first that cannot.
Expected<void> buses_bindable(const SandboxTools& tools) {
    for (const auto& [variable, address] :
         {std::pair{"DBUS_SESSION_BUS_ADDRESS", &tools.session_bus},
          std::pair{"AT_SPI_BUS_ADDRESS", &tools.accessibility_bus}}) {
        if (!*address) continue;
        const auto folder = proxied_bus_folder(**address, tools.working_folder);
        if (!folder) continue;
        // bubblewrap follows symbolic links to the folder, as stat() does.
        struct stat info {};
        // Zero stands for a folder that is there; otherwise errno is taken at once, before another
        // call can change it.
        const int error = stat(folder->c_str(), &info) == 0 ? 0 : errno;
        if (auto bindable = bus_folder_bindable(variable, *folder, error); !bindable)
            return bindable;
    }
    return {};
}

}  // namespace

SandboxTools SandboxTools::of_this_session() {
    SandboxTools tools;
    tools.session_bus = environment_variable("DBUS_SESSION_BUS_ADDRESS");
    // WebKit reads this one only when it is not empty.
    if (auto value = environment_variable("AT_SPI_BUS_ADDRESS"); value && !value->empty())
        tools.accessibility_bus = std::move(value);
    // With an error code the call does not throw for a folder that has been deleted;
    // working_folder then keeps its default "/".
    std::error_code ignored;
    if (auto here = std::filesystem::current_path(ignored); !ignored)
        tools.working_folder = here.string();
    return tools;
}

// The tests that start no process come first, so a missing program or an unusable bus folder is
// reported without running bubblewrap.
Expected<void> sandbox_usable(const SandboxTools& tools) {
    if (access(tools.bubblewrap.c_str(), X_OK) != 0) return cannot_run(tools.bubblewrap, errno);
    // WebKit starts the proxy under bubblewrap whenever a session or
    // accessibility bus is there, and aborts when it cannot.
    if (access(tools.dbus_proxy.c_str(), X_OK) != 0) return cannot_run(tools.dbus_proxy, errno);
    if (auto bindable = buses_bindable(tools); !bindable) return bindable;
    return run_bubblewrap(tools.bubblewrap);
}

std::string sandbox_warning(const std::string& reason) {
    return "web content runs without a sandbox: " + reason;
}

// The task owns its copy of the tools and so does not depend on the caller's. Because the future
// comes from std::async, destroying the last copy of it waits for the check to end.
SandboxCheck::SandboxCheck(SandboxTools tools)
    : answer_(std::async(std::launch::async, [tools = std::move(tools)] {
                  return sandbox_usable(tools);
              }).share()) {}

const Expected<void>& SandboxCheck::usable() const {
    return answer_.get();
}

}  // namespace morvik::app
