/*
 * Runs the sandbox probe against small shell scripts that take the place of bubblewrap and the
 * D-Bus proxy. Each case writes its scripts to a fresh temporary folder, hands their paths to
 * sandbox_unavailable and compares the answer, where no value means the sandbox can start. Two
 * further tests probe the tools that a default SandboxTools names, and check that SandboxCheck
 * keeps one answer for its callers. The scripts need /bin/sh and a temporary folder that allows
 * execution.
 */
#include "app/sandbox.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace morvik::app {
namespace {

namespace fs = std::filesystem;

// A folder of stand-in tools, removed at the end of the test.
class ToolFolder {
  public:
    ToolFolder() {
        // mkdtemp writes the final name over the six X characters in place, so it needs a writable
        // buffer that ends in them.
        std::string pattern = (fs::temp_directory_path() / "morvik-sandbox-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ToolFolder() {
        // The overload that takes an error code reports a failed removal without throwing; an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder while the other object still uses it.
    ToolFolder(const ToolFolder&) = delete;
    ToolFolder& operator=(const ToolFolder&) = delete;

    // A shell script with that body; executable unless told otherwise.
    std::string script(const std::string& name, const std::string& body, bool executable = true) {
        const auto file = path_ / name;
        // The stream is a temporary, closed at the end of this statement. The text is thus on file
        // before the script runs, and Linux refuses to execute a file that is still open for
        // writing.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        chmod(file.c_str(), executable ? 0755 : 0644);
        return file.string();
    }
    std::string missing(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

struct ProbeCase {
    const char* name;
    const char* bubblewrap;  // script body; null: no such file
    // Has no effect when the script body is null, as no file is written then.
    bool bubblewrap_executable;
    bool proxy_present;
    // Empty: the sandbox can start. Otherwise the whole reason, where
    // {bwrap} and {proxy} stand for the tools' paths.
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it instead of
// dumping its bytes.
void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.name;
}

class SandboxProbe : public testing::TestWithParam<ProbeCase> {};

std::string expand(std::string text, const std::string& bwrap, const std::string& proxy) {
    // Each search starts again at the front of the text, so a value must not contain its own key
    // or the loop would not end.
    for (auto [key, value] : {std::pair{std::string("{bwrap}"), bwrap}, {"{proxy}", proxy}})
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    return text;
}

TEST_P(SandboxProbe, NamesWhyTheSandboxCannotStart) {
    const auto& c = GetParam();
    ToolFolder tools;
    const std::string bwrap = c.bubblewrap
                                  ? tools.script("bwrap", c.bubblewrap, c.bubblewrap_executable)
                                  : tools.missing("bwrap");
    const std::string proxy =
        c.proxy_present ? tools.script("xdg-dbus-proxy", "exit 0") : tools.missing("proxy");
    auto reason = sandbox_unavailable({.bubblewrap = bwrap, .dbus_proxy = proxy});
    if (std::string(c.reason).empty()) {
        EXPECT_EQ(reason, std::nullopt);
    } else {
        // Stops the test here when there is no reason, since the next line dereferences it.
        ASSERT_TRUE(reason.has_value());
        EXPECT_EQ(*reason, expand(c.reason, bwrap, proxy));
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

// In "namespaces_refused" the script prints a blank line before its message, and the expected
// reason holds the message alone. In "killed", $$ is the script's own process id, so the shell
// ends by signal 9 and leaves no exit status.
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

TEST(InstalledSandbox, BubblewrapWorksHere) {
    const SandboxTools installed;
    // A machine without bubblewrap skips the test, so a failure below concerns a tool that is
    // present and executable.
    if (access(installed.bubblewrap.c_str(), X_OK) != 0)
        GTEST_SKIP() << installed.bubblewrap << " is not installed";
    EXPECT_EQ(sandbox_unavailable(installed), std::nullopt);
}

TEST(SandboxCheck, GivesTheProbesAnswerToEveryCaller) {
    ToolFolder tools;
    const SandboxCheck check(
        {.bubblewrap = tools.script("bwrap", "echo 'bwrap: no namespaces' >&2; exit 1"),
         .dbus_proxy = tools.script("proxy", "exit 0")});
    const auto& first = check.unavailable();
    ASSERT_TRUE(first.has_value());
    // The text before " failed: " is the script's path, which differs on each run, so only the
    // rest is compared.
    EXPECT_EQ(first->substr(first->find(" failed: ")), " failed: bwrap: no namespaces");
    // Equal addresses show that the second call returns the same stored answer, not an equal copy.
    EXPECT_EQ(&check.unavailable(), &first);
    EXPECT_EQ(sandbox_warning("x"), "web content runs without a sandbox: x");
}

}  // namespace
}  // namespace morvik::app
