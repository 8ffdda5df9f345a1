#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "downloads/network_process.hpp"
#include "downloads/row_view.hpp"

namespace morvik::downloads {
namespace {

namespace fs = std::filesystem;

// --- Which process carries the downloads ---------------------------------------

struct StatCase {
    std::string stat;
    std::optional<int> parent;
};

class ParentInStat : public testing::TestWithParam<StatCase> {};

TEST_P(ParentInStat, ReadsTheFieldAfterTheCommandName) {
    EXPECT_EQ(parent_in_stat(GetParam().stat), GetParam().parent);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParentInStat,
    testing::Values(StatCase{"812 (WebKitNetworkPr) S 800 812 800 0 -1", 800},
                    // A command name may hold spaces and parentheses.
                    StatCase{"90 (a) b) S 7 90", 7}, StatCase{"91 (x (y)) R 1 91", 1},
                    StatCase{"", std::nullopt}, StatCase{"12 (cut", std::nullopt},
                    StatCase{"12 (p) S", std::nullopt}, StatCase{"12 (p) S x 1", std::nullopt},
                    StatCase{"12 (p) S -3 1", std::nullopt}));

struct CmdlineCase {
    std::string cmdline;
    bool network;
};

class NamesNetworkProcess : public testing::TestWithParam<CmdlineCase> {};

TEST_P(NamesNetworkProcess, LooksAtTheProgramAlone) {
    EXPECT_EQ(names_network_process(GetParam().cmdline), GetParam().network);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NamesNetworkProcess,
    testing::Values(
        CmdlineCase{std::string("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitNetworkProcess\0"
                                "7\0"
                                "9",
                                68),
                    true},
        CmdlineCase{"WebKitNetworkProcess", true},
        CmdlineCase{std::string("/usr/lib/WebKitWebProcess\0WebKitNetworkProcess", 46), false},
        CmdlineCase{"/usr/lib/WebKitNetworkProcess.old", false},
        CmdlineCase{"/WebKitNetworkProcess/other", false}, CmdlineCase{"", false}));

class ProcFolder : public testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("morvik-proc-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void process(int pid, int parent, const std::string& program) {
        const auto folder = root_ / std::to_string(pid);
        fs::create_directories(folder);
        std::ofstream(folder / "stat") << pid << " (x) S " << parent << " 0 0";
        std::ofstream(folder / "cmdline") << program << '\0' << "arg";
    }
    fs::path root_;
};

TEST_F(ProcFolder, FindsTheNetworkProcessesBelowTheRootAtAnyDepth) {
    process(100, 1, "/usr/bin/morvik");
    // Straight below, and below a sandbox's launcher.
    process(101, 100, "/usr/lib/WebKitNetworkProcess");
    process(102, 100, "/usr/bin/bwrap");
    process(103, 102, "/usr/lib/WebKitNetworkProcess");
    process(104, 102, "/usr/lib/WebKitWebProcess");
    // Another program's.
    process(200, 1, "/usr/bin/epiphany");
    process(201, 200, "/usr/lib/WebKitNetworkProcess");
    // Not a process, and a loop the table cannot really hold.
    fs::create_directories(root_ / "self");
    process(300, 301, "/usr/lib/WebKitNetworkProcess");
    process(301, 300, "/usr/lib/WebKitNetworkProcess");
    auto found = network_processes_under(100, root_);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int>{101, 103}));
    EXPECT_EQ(network_processes_under(300, root_), (std::vector<int>{301}));
    EXPECT_TRUE(network_processes_under(999, root_).empty());
    EXPECT_TRUE(network_processes_under(100, root_ / "missing").empty());
}

TEST(NetworkProcessEnded, SaysSoAndThatNothingWasKept) {
    RowState state{.phase = Phase::failed, .failure = Failure::network_process};
    const auto view = view_of(state);
    EXPECT_EQ(view.status, "Failed: Morvik's network process stopped. Nothing was kept.");
    EXPECT_TRUE(view.retry);
    EXPECT_TRUE(view.dismiss);
    EXPECT_FALSE(view.cancel);
}

}  // namespace
}  // namespace morvik::downloads
