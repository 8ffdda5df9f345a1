/*
 * Checks how the program finds out whether WebKit's sandbox can start, and the reason it gives
 * when it can't. Small shell scripts in a temporary folder take the place of bubblewrap and the
 * D-Bus proxy, so each kind of failure can be produced on demand. Rows write their expected
 * messages with placeholders, which are replaced by the real paths before comparing. Only one test
 * uses the installed tools, and it is skipped where bubblewrap is absent.
 */
#include "app/sandbox.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

namespace morvik::app {
namespace {

namespace fs = std::filesystem;

// A folder of stand-in tools, removed at the end of the test.
class ToolFolder {
  public:
    ToolFolder() {
        // mkdtemp writes the name it picked over the six X characters, so it needs a string of its
        // own that can be changed.
        std::string pattern = (fs::temp_directory_path() / "morvik-sandbox-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ToolFolder() {
        // With an error code remove_all reports trouble instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    ToolFolder(const ToolFolder&) = delete;
    ToolFolder& operator=(const ToolFolder&) = delete;

    // A shell script with that body; executable unless told otherwise.
    std::string script(const std::string& name, const std::string& body, bool executable = true) {
        const auto file = path_ / name;
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement, before anything tries to run it.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        // Sets the mode outright, so the result does not depend on the umask.
        chmod(file.c_str(), executable ? 0755 : 0644);
        return file.string();
    }
    // Gives a path in the folder without creating a file there.
    std::string missing(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

struct ProbeCase {
    const char* name;
    const char* bubblewrap;  // script body; null: no such file
    // Has no effect when there is no script body, as no file is written then.
    bool bubblewrap_executable;
    bool proxy_present;
    // Empty: the sandbox can start. Otherwise the whole reason, where
    // {bwrap} and {proxy} stand for the tools' paths.
    const char* reason;
};

void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.name;
}

class SandboxProbe : public testing::TestWithParam<ProbeCase> {};

// Each search starts again from the beginning of the text, so a path put in must not contain its
// own placeholder, or the loop would never end.
std::string expand(std::string text, const std::string& bwrap, const std::string& proxy) {
    for (auto [key, value] : {std::pair{std::string("{bwrap}"), bwrap}, {"{proxy}", proxy}})
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    return text;
}

// Builds the two tools the row describes, runs the probe on them and compares the whole reason.
// The folder must outlive the probe, since its destructor deletes the scripts.
TEST_P(SandboxProbe, NamesWhyTheSandboxCannotStart) {
    const auto& c = GetParam();
    ToolFolder tools;
    const std::string bwrap = c.bubblewrap
                                  ? tools.script("bwrap", c.bubblewrap, c.bubblewrap_executable)
                                  : tools.missing("bwrap");
    const std::string proxy =
        c.proxy_present ? tools.script("xdg-dbus-proxy", "exit 0") : tools.missing("proxy");
    const auto usable = sandbox_usable({.bubblewrap = bwrap, .dbus_proxy = proxy});
    if (std::string(c.reason).empty()) {
        EXPECT_TRUE(usable) << usable.error();
    } else {
        ASSERT_FALSE(usable);
        // The paths differ on every run, which is why the expected text can be completed only
        // here.
        EXPECT_EQ(usable.error(), expand(c.reason, bwrap, proxy));
    }
}

// The stand-in bubblewrap succeeds only when asked for what a web process
// launch needs: every namespace unshared, /proc and /dev mounted, and a
// program to run.
constexpr const char* strict_bubblewrap = R"(
case " $* " in *" --unshare-all "*) ;; *) exit 1 ;; esac
case " $* " in *" --proc /proc "*) ;; *) exit 1 ;; esac
case " $* " in *" --dev /dev "*) ;; *) exit 1 ;; esac
case " $* " in *" true ") exit 0 ;; esac
exit 1)";

// The reason is taken from the best source there is. A tool that can't be run gives the system's
// error. One that fails after writing to stderr gives its message: the refused row first prints an
// empty line, which is passed over. Without any output the exit status is named, and for a script
// that kills itself through $$, the signal. The proxy is only missing in its own row, where
// bubblewrap succeeds, so the reason must come from the proxy.
INSTANTIATE_TEST_SUITE_P(
    Cases, SandboxProbe,
    testing::Values(
        ProbeCase{"works", strict_bubblewrap, true, true, ""},
        ProbeCase{"bubblewrap_missing", nullptr, true, true,
                  "{bwrap} cannot be run: No such file or directory"},
        ProbeCase{"bubblewrap_not_executable", "exit 0", false, true,
                  "{bwrap} cannot be run: Permission denied"},
        ProbeCase{"proxy_missing", "exit 0", true, false,
                  "{proxy} cannot be run: No such file or directory"},
        ProbeCase{"namespaces_refused",
                  "echo >&2; echo 'bwrap: setting up uid map: Permission denied' >&2; exit 1", true,
                  true, "{bwrap} failed: bwrap: setting up uid map: Permission denied"},
        ProbeCase{"silent_failure", "exit 3", true, true, "{bwrap} exited with status 3"},
        ProbeCase{"killed", "kill -9 $$", true, true, "{bwrap} was ended by signal 9"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct BusCase {
    const char* name;
    // Under the tool folder, {tools} standing for it; null: no such bus.
    const char* session_bus;
    // Takes the same placeholder and the same null as the session bus.
    const char* accessibility_bus;
    const char* reason;  // empty: the sandbox can start
};

void PrintTo(const BusCase& c, std::ostream* out) {
    *out << c.name;
}

class SandboxBuses : public testing::TestWithParam<BusCase> {};

// Both tools work in every row, so whatever keeps the sandbox off comes from a bus address. The
// strict script also checks that adding buses does not change what bubblewrap is asked for.
TEST_P(SandboxBuses, AFolderThatCannotBeBoundKeepsTheSandboxOff) {
    const auto& c = GetParam();
    ToolFolder tools;
    const std::string bwrap = tools.script("bwrap", strict_bubblewrap);
    const std::string folder = fs::path(bwrap).parent_path().string();
    // Fills in the tool folder and turns a null address into no value. It serves the expected
    // reason as well, which is never null and can therefore be dereferenced below.
    auto in_folder = [&](const char* text) -> std::optional<std::string> {
        if (!text) return std::nullopt;
        std::string value(text);
        for (auto at = value.find("{tools}"); at != std::string::npos; at = value.find("{tools}"))
            value.replace(at, 7, folder);
        return value;
    };
    // The working folder is the tool folder, so a relative address such as "gone/bus" is resolved
    // to {tools}/gone.
    const SandboxTools host{.bubblewrap = bwrap,
                            .dbus_proxy = tools.script("xdg-dbus-proxy", "exit 0"),
                            .session_bus = in_folder(c.session_bus),
                            .accessibility_bus = in_folder(c.accessibility_bus),
                            .working_folder = folder};
    const auto usable = sandbox_usable(host);
    if (std::string(c.reason).empty()) {
        EXPECT_TRUE(usable) << usable.error();
    } else {
        ASSERT_FALSE(usable);
        EXPECT_EQ(usable.error(), *in_folder(c.reason));
    }
}

// What counts is whether the folder around the socket can be reached, not the socket. For
// "{tools}/bwrap/bus" that parent is the script itself, which exists and is accepted; for
// "{tools}/bwrap/x/bus" it would lie inside a file, which gives "Not a directory". In the
// accessibility row the session bus is fine, so the second address has to be looked at as well,
// and the message names its variable.
INSTANTIATE_TEST_SUITE_P(
    Cases, SandboxBuses,
    testing::Values(
        BusCase{"no_buses", nullptr, nullptr, ""},
        // No socket needs to be there: the proxy starts all the same, and
        // only the web process finds no bus behind it.
        BusCase{"socket_missing_in_a_folder_that_is_there", "unix:path={tools}/bus", nullptr, ""},
        BusCase{"abstract_socket", "unix:abstract=/gone/bus", nullptr, ""},
        BusCase{"relative_path_in_the_working_folder", "unix:path=bus", nullptr, ""},
        BusCase{"stale_session_bus", "unix:path={tools}/gone/bus,guid=01", nullptr,
                "DBUS_SESSION_BUS_ADDRESS names a socket in {tools}/gone, which cannot be "
                "reached: No such file or directory"},
        BusCase{"stale_relative_path", "unix:path=gone/bus", nullptr,
                "DBUS_SESSION_BUS_ADDRESS names a socket in {tools}/gone, which cannot be "
                "reached: No such file or directory"},
        // bubblewrap binds a file as well as a folder.
        BusCase{"next_to_a_file", "unix:path={tools}/bwrap/bus", nullptr, ""},
        BusCase{"under_a_file", "unix:path={tools}/bwrap/x/bus", nullptr,
                "DBUS_SESSION_BUS_ADDRESS names a socket in {tools}/bwrap/x, which cannot be "
                "reached: Not a directory"},
        BusCase{"stale_accessibility_bus", "unix:path={tools}/bus", "unix:path={tools}/at/bus",
                "AT_SPI_BUS_ADDRESS names a socket in {tools}/at, which cannot be reached: No "
                "such file or directory"},
        BusCase{"socket_in_the_root_folder", "unix:path=/bus", nullptr,
                "DBUS_SESSION_BUS_ADDRESS names a socket in /, the root folder, which WebKit's "
                "D-Bus proxy cannot be given"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Uses the default tool paths of SandboxTools. Where bubblewrap is installed, the test also needs
// a system that lets it create its namespaces, so it can fail inside a container that forbids
// this.
TEST(InstalledSandbox, BubblewrapWorksHere) {
    const SandboxTools installed;
    if (access(installed.bubblewrap.c_str(), X_OK) != 0)
        GTEST_SKIP() << installed.bubblewrap << " is not installed";
    const auto usable = sandbox_usable(installed);
    EXPECT_TRUE(usable) << usable.error();
}

// Every call to usable must return the same object, which the comparison of addresses proves:
// callers share one stored answer and may keep a reference to it as long as the check lives.
TEST(SandboxCheck, GivesTheProbesAnswerToEveryCaller) {
    ToolFolder tools;
    const SandboxCheck check(
        {.bubblewrap = tools.script("bwrap", "echo 'bwrap: no namespaces' >&2; exit 1"),
         .dbus_proxy = tools.script("proxy", "exit 0")});
    const auto& first = check.usable();
    ASSERT_FALSE(first);
    // Cuts off the script's path, which changes with each run, and compares from " failed: " on.
    EXPECT_EQ(first.error().substr(first.error().find(" failed: ")),
              " failed: bwrap: no namespaces");
    EXPECT_EQ(&check.usable(), &first);
    EXPECT_EQ(sandbox_warning("x"), "web content runs without a sandbox: x");
}

}  // namespace
}  // namespace morvik::app
