#pragma once

#include <future>
#include <optional>
#include <string>

#include "common/expected.hpp"

namespace morvik::app {

// What WebKit's web-process sandbox depends on here: the programs it runs the
// web processes with (fixed paths, never PATH) and the bus addresses it hands
// to the D-Bus proxy it starts beside them.
struct SandboxTools {
    std::string bubblewrap = "/usr/bin/bwrap";
    std::string dbus_proxy = "/usr/bin/xdg-dbus-proxy";
    std::optional<std::string> session_bus = std::nullopt;        // $DBUS_SESSION_BUS_ADDRESS
    std::optional<std::string> accessibility_bus = std::nullopt;  // $AT_SPI_BUS_ADDRESS if set
    std::string working_folder = "/";  // where relative socket paths start

    // The installed programs with this process's bus addresses and folder.
    static SandboxTools of_this_session();
};

// Whether web processes can run under bubblewrap here, with the reason when
// they cannot. Runs bubblewrap once with every namespace unshared, as a web process
// launch does, checks that the D-Bus proxy can be run and that the folder of
// each bus socket can be bound into its sandbox: WebKit aborts the whole
// program when any of these fails at a web process's launch. Blocks for the
// run (about 10 ms).
Expected<void> sandbox_usable(const SandboxTools& tools = {});

// The line written to standard error when web content runs unconfined.
std::string sandbox_warning(const std::string& reason);

// sandbox_usable() run on a thread of its own from construction, so that
// it overlaps the rest of start-up.
class SandboxCheck {
  public:
    explicit SandboxCheck(SandboxTools tools = SandboxTools::of_this_session());

    // Waits for the check; every call gives the same answer. Any thread.
    const Expected<void>& usable() const;

  private:
    std::shared_future<Expected<void>> answer_;
};

}  // namespace morvik::app
