#pragma once

#include <future>
#include <optional>
#include <string>

namespace morvik::app {

// The programs WebKit runs its web processes with when their sandbox is on.
// WebKit uses these fixed paths, never PATH.
struct SandboxTools {
    std::string bubblewrap = "/usr/bin/bwrap";
    std::string dbus_proxy = "/usr/bin/xdg-dbus-proxy";
};

// Why web processes cannot run under bubblewrap here, or nullopt when they
// can. Runs bubblewrap once with every namespace unshared, as a web process
// launch does, and checks that the D-Bus proxy can be run: WebKit aborts the
// whole program when either fails at a web process's launch. Blocks for the
// run (about 10 ms).
std::optional<std::string> sandbox_unavailable(const SandboxTools& tools = {});

// The line written to standard error when web content runs unconfined.
std::string sandbox_warning(const std::string& reason);

// sandbox_unavailable() run on a thread of its own from construction, so that
// it overlaps the rest of start-up.
class SandboxCheck {
  public:
    explicit SandboxCheck(SandboxTools tools = {});

    // Waits for the check; every call gives the same answer. Any thread.
    const std::optional<std::string>& unavailable() const;

  private:
    std::shared_future<std::optional<std::string>> answer_;
};

}  // namespace morvik::app
