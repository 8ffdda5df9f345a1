/*
 * Follows downloads through the end of the process that carries them and of the run that started
 * them. The first tests find network processes by reading parents and program names from a made-up
 * process folder, and the next check what a failed row says and offers. The rest cover the record
 * on disk: running downloads are written as escaped lines beside a lock file, and a later
 * DownloadRecord reads the records of runs whose lock nobody holds, reports those downloads and
 * removes their temporary files. Because recorded paths lead to deletion, much of the testing is
 * about which lines and paths are refused.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/unique_fd.hpp"
#include "downloads/interrupted.hpp"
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

// The parent is the second field after the last closing parenthesis, so "90 (a) b) S 7 90" gives
// 7; stopping at the first one would take "b)" for the state. A missing, negative or non-numeric
// parent gives no value.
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

// Arguments are separated by NULs, so the texts that hold one are built with an explicit length;
// without it the string would end at the first NUL. The literal is split after "\0" because "\07"
// would be read as one octal escape. The last path component of the first argument must match
// exactly: a suffix, a folder of that name or a later argument does not count.
INSTANTIATE_TEST_SUITE_P(
    Lines, NamesNetworkProcess,
    testing::Values(
        CmdlineCase{std::string("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitNetworkProcess\0"
                                "7\0"
                                "9",
                                65),
                    true},
        CmdlineCase{"WebKitNetworkProcess", true},
        CmdlineCase{std::string("/usr/lib/WebKitWebProcess\0WebKitNetworkProcess", 46), false},
        CmdlineCase{"/usr/lib/WebKitNetworkProcess.old", false},
        CmdlineCase{"/WebKitNetworkProcess/other", false}, CmdlineCase{"", false}));

class ProcFolder : public testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test programs running side by side apart; the removal
        // below clears what an earlier one with the same id may have left.
        root_ = fs::temp_directory_path() / ("morvik-proc-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Writes the two files the search needs. The command name in stat is a plain "x", so a match
    // can come only from cmdline, and the extra "arg" must be ignored.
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
    // 300 and 301 are each other's parent. The search from 300 must still end, and it gives 301
    // but not 300 itself, since the root is not one of its own results.
    process(300, 301, "/usr/lib/WebKitNetworkProcess");
    process(301, 300, "/usr/lib/WebKitNetworkProcess");
    auto found = network_processes_under(100, root_);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int>{101, 103}));
    EXPECT_EQ(network_processes_under(300, root_), (std::vector<int>{301}));
    EXPECT_TRUE(network_processes_under(999, root_).empty());
    // A process folder that cannot be found gives an empty result, the same as a root without
    // children.
    EXPECT_TRUE(network_processes_under(100, root_ / "missing").empty());
}

TEST(InterruptedRun, SaysSoWithRetryOnlyWhereTheAddressIsKnown) {
    RowState state{.phase = Phase::failed, .failure = Failure::interrupted};
    EXPECT_EQ(view_of(state).status,
              "Interrupted: Morvik stopped before the download was complete. Nothing was kept.");
    EXPECT_TRUE(view_of(state).retry);
    // Without an address there is nothing to fetch again, so retry goes; dismiss stays, or the row
    // could not be cleared away.
    state.address_known = false;
    EXPECT_FALSE(view_of(state).retry);
    EXPECT_TRUE(view_of(state).dismiss);
}

TEST(NetworkProcessEnded, SaysSoAndThatNothingWasKept) {
    RowState state{.phase = Phase::failed, .failure = Failure::network_process};
    const auto view = view_of(state);
    EXPECT_EQ(view.status, "Failed: Morvik's network process stopped. Nothing was kept.");
    EXPECT_TRUE(view.retry);
    EXPECT_TRUE(view.dismiss);
    EXPECT_FALSE(view.cancel);
}

// A file that cannot be opened gives an empty string, so this alone does not tell a missing file
// from an empty one.
std::string contents(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// --- What a run that stopped mid-download left behind ----------------------------

TEST(Record, KeepsEveryFieldWhateverItHolds) {
    // Tabs part the fields and a newline ends the line, so both must be escaped inside a field,
    // and so must the percent sign: the "%41" in the address has to come back as "%41", not as
    // "A".
    const std::vector<RecordedDownload> downloads{
        {"https://dashboard.example/a?x=%41&y=1", "report\t100%.csv",
         "/home/u/Downloads/report 100%.csv.Ab12Cd.part"},
        {"", "tab\there", "/home/u/line\nbreak/tab\there.zzzzzz.part"},
    };
    EXPECT_EQ(parse_record(record_text(downloads)), downloads);
    // One line a download.
    const auto text = record_text(downloads);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

struct LineCase {
    std::string line;
    bool read;
};

class RecordLine : public testing::TestWithParam<LineCase> {};

TEST_P(RecordLine, ReadsOnlyWholeLinesThatNameATemporaryFile) {
    EXPECT_EQ(parse_record(GetParam().line).size(), GetParam().read ? 1U : 0U) << GetParam().line;
}

// The path is judged after its escapes are undone: "%0A/etc/x" turns into a newline and a further
// path, which no longer ends like a temporary file. An escape that cannot be read, as in "%zz",
// discards the line even though its path is good.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordLine,
    testing::Values(LineCase{"https://a/b\tb.bin\t/d/b.bin.Q1w2E3.part\n", true},
                    // Cut short: the line has no end.
                    LineCase{"https://a/b\tb.bin\t/d/b.bin.Q1w2E3.part", false},
                    LineCase{"https://a/b\tb.bin\n", false}, LineCase{"a\tb\tc\td\n", false},
                    // Never a file that is not a download's temporary one.
                    LineCase{"https://a/b\tb.bin\t/home/u/.bashrc\n", false},
                    LineCase{"https://a/b\tb.bin\tb.bin.Q1w2E3.part\n", false},
                    LineCase{"https://a/b\tb.bin\t/d/../b.bin.Q1w2E3.part\n", false},
                    LineCase{"https://a/b\tb.bin\t/d/b.bin.Q1w2E3.part%0A/etc/x\n", false},
                    LineCase{"https://a/%zz\tb.bin\t/d/b.bin.Q1w2E3.part\n", false}));

struct PathCase {
    std::string path;
    bool temporary;
};

class TemporaryPath : public testing::TestWithParam<PathCase> {};

TEST_P(TemporaryPath, IsADownloadsTemporaryFileOrWebKitsBesideIt) {
    EXPECT_EQ(is_temporary_path(GetParam().path), GetParam().temporary) << GetParam().path;
}

// The path must be absolute, without "." or ".." parts, and its file name needs something before
// the dot, then six letters or digits, then ".part", with ".wkdownload" allowed after it. "a1B2c"
// is one short and "a1B2c_" holds an underscore, so both are refused.
INSTANTIATE_TEST_SUITE_P(Paths, TemporaryPath,
                         testing::Values(PathCase{"/d/report.csv.a1B2c3.part", true},
                                         PathCase{"/d/report.csv.a1B2c3.part.wkdownload", true},
                                         PathCase{"/d/x.a1B2c3.part", true},
                                         PathCase{"/d/.a1B2c3.part", false},
                                         PathCase{"/d/report.csv.a1B2c.part", false},
                                         PathCase{"/d/report.csv.a1B2c_.part", false},
                                         PathCase{"/d/report.csv", false},
                                         PathCase{"/d/report.csv.part", false},
                                         PathCase{"/d/report.csv.a1B2c3.part.old", false},
                                         PathCase{"d/report.csv.a1B2c3.part", false},
                                         PathCase{"/d/./report.csv.a1B2c3.part", false},
                                         PathCase{"/", false}, PathCase{"", false}));

// Gives each test a downloads folder and a data folder. The records folder is not made here:
// left_behind or DownloadRecord creates it, and one test puts a link in its place.
class RecordFolder : public testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("morvik-record-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(downloads());
        fs::create_directories(root_ / "data");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path records() const { return root_ / "data" / "running-downloads"; }
    fs::path downloads() const { return root_ / "Downloads"; }
    fs::path file(const std::string& name, const std::string& text = "part") const {
        std::ofstream(downloads() / name) << text;
        return downloads() / name;
    }
    // What a run that ended without finishing left: its record, and its lock
    // unless `with_lock` is false.
    void left_behind(const std::string& run, const std::vector<RecordedDownload>& running,
                     bool with_lock = true) const {
        fs::create_directories(records());
        std::ofstream(records() / (run + ".record")) << record_text(running);
        // The stream closes at once and nobody locks the file, so the run looks ended although its
        // lock file is there.
        if (with_lock) std::ofstream(records() / (run + ".lock"));
    }
    std::vector<std::string> names(const fs::path& folder) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting lets the tests compare whole lists and use the
        // first name.
        std::sort(found.begin(), found.end());
        return found;
    }
    fs::path root_;
};

TEST_F(RecordFolder, RemovesWhatEndedRunsRecordedAndNothingElse) {
    const auto part = file("a.bin.Xy12Zq.part");
    // No record names this file. It has to go together with the ".part" file it stands beside.
    const auto intermediate = file("a.bin.Xy12Zq.part.wkdownload");
    const auto other_part = file("b.bin.Qw34Er.part");
    file("c.bin.Ty56Ui.part");  // recorded by no run
    file("keep.txt");
    // A link in a recorded file's place: the link goes, never what it names.
    fs::create_symlink(downloads() / "keep.txt", downloads() / "d.bin.Op78As.part");
    left_behind("dead", {{"https://a/a.bin", "a.bin", part},
                         {"", "d.bin", downloads() / "d.bin.Op78As.part"}});
    // A record without a lock file counts as that of an ended run too.
    left_behind("lockless", {{"https://a/b.bin", "b.bin", other_part}}, false);
    {
        // Constructing the object does the whole cleanup. The inner scope ends this run before the
        // next one starts; otherwise its lock would still be in the folder when the names are
        // counted below.
        DownloadRecord record(records());
        ASSERT_EQ(record.interrupted().size(), 3U);
        EXPECT_EQ(record.interrupted()[0].name, "a.bin");
        EXPECT_EQ(record.interrupted()[0].uri, "https://a/a.bin");
        EXPECT_EQ(names(downloads()),
                  (std::vector<std::string>{"c.bin.Ty56Ui.part", "d.bin.Op78As.part", "keep.txt"}));
        // The link is still there after the cleanup and keep.txt has its text, although d.bin is
        // among the three interrupted downloads.
        EXPECT_TRUE(fs::is_symlink(downloads() / "d.bin.Op78As.part"));
        EXPECT_EQ(contents(downloads() / "keep.txt"), "part");
        // The ended runs' records and locks are gone; this run's lock is held.
        const auto left = names(records());
        ASSERT_EQ(left.size(), 1U);
        EXPECT_TRUE(left[0].ends_with(".lock"));
    }
    // Said once: the next run finds nothing, and this one left no trace.
    DownloadRecord next(records());
    EXPECT_TRUE(next.interrupted().empty());
    EXPECT_EQ(names(records()).size(), 1U);
}

TEST_F(RecordFolder, LeavesTheFilesOfARunThatStillRuns) {
    const auto part = file("a.bin.Xy12Zq.part");
    left_behind("alive", {{"https://a/a.bin", "a.bin", part}});
    {
        // A flock lock belongs to the open file, not to the process, so this descriptor can play
        // another live run inside the same test program. It is declared before the record and so
        // outlives it; closing it at the end of the scope releases the lock.
        const UniqueFd held(open((records() / "alive.lock").c_str(), O_RDONLY));
        ASSERT_EQ(flock(held.get(), LOCK_EX), 0);
        DownloadRecord record(records());
        EXPECT_TRUE(record.interrupted().empty());
        EXPECT_TRUE(fs::exists(part));
    }
    // Its lock let go: it ended.
    DownloadRecord record(records());
    // The earlier DownloadRecord left the record of the live run in place, which is why the
    // download can still be reported now.
    EXPECT_EQ(record.interrupted().size(), 1U);
    EXPECT_FALSE(fs::exists(part));
}

TEST_F(RecordFolder, RecordsWhatRunsPrivatelyAndNothingOnceAllIsOver) {
    const auto part = file("a.bin.Xy12Zq.part");
    const std::vector<RecordedDownload> running{{"https://a/a.bin", "a.bin", part}};
    std::string written;
    {
        DownloadRecord record(records());
        record.record(running);
        struct stat info {};
        ASSERT_EQ(stat(records().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700U);
        // Both the lock and the record are checked here. If no record was written, the string
        // stays empty and the comparison after the loop fails.
        for (const auto& name : names(records())) {
            ASSERT_EQ(stat((records() / name).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600U) << name;
            if (name.ends_with(".record")) written = contents(records() / name);
        }
        EXPECT_EQ(parse_record(written), running);
        record.record({});
        EXPECT_EQ(names(records()).size(), 1U);  // the lock alone
        // Written again so that there is a record to copy. The lock and the record share a stem of
        // 16 characters, so the first name found, whichever it is, leads to the record.
        record.record(running);
        // A run that crashes leaves its record; simulated by a copy under
        // another run's name with no lock.
        fs::copy_file(records() / (names(records())[0].substr(0, 16) + ".record"),
                      records() / "crashed.record");
    }
    DownloadRecord next(records());
    // Exactly one download comes back, from the copy: the run that ended normally took its own
    // record with it, or the same download would appear twice.
    EXPECT_EQ(next.interrupted(), running);
    EXPECT_FALSE(fs::exists(part));
}

TEST_F(RecordFolder, NeverRecordsInAFolderBehindALink) {
    fs::create_directories(root_ / "elsewhere");
    fs::create_directories(records().parent_path());
    fs::create_directory_symlink(root_ / "elsewhere", records());
    DownloadRecord record(records());
    record.record({{"https://a/a.bin", "a.bin", downloads() / "a.bin.Xy12Zq.part"}});
    // Neither the constructor nor the call to record may write through the link, so not even a
    // lock file appears in the folder it names.
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
}

}  // namespace
}  // namespace morvik::downloads
