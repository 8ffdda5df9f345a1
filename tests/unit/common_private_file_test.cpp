#include "common/private_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

namespace morvik {
namespace {

namespace fs = std::filesystem;

class PrivateFileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvik-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "answers";
        outside_ = folder_ / "outside";
        write(outside_, "not Morvik's\n");
    }
    void TearDown() override { fs::remove_all(folder_); }

    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string contents_of(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_))
            found.insert(entry.path().filename().string());
        return found;
    }

    fs::path folder_, file_, outside_;
};

// What is in the file's place before it is written.
struct Planted {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& outside)> plant;
};

void PrintTo(const Planted& p, std::ostream* out) {
    *out << p.name;
}

class ReplaceOver : public PrivateFileTest, public testing::WithParamInterface<Planted> {};

TEST_P(ReplaceOver, PutsAPrivateFileInPlaceAndWritesNothingElse) {
    GetParam().plant(file_, outside_);
    ASSERT_FALSE(replace_file(file_, "allow https://a.example\n"));

    struct stat info {};
    ASSERT_EQ(lstat(file_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(contents_of(file_), "allow https://a.example\n");
    // Whatever a link pointed at is as it was, and no temporary file is left.
    EXPECT_EQ(contents_of(outside_), "not Morvik's\n");
    EXPECT_EQ(names(), (std::set<std::string>{"answers", "outside"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceOver,
                         testing::Values(Planted{"nothing",
                                                 [](const fs::path&, const fs::path&) {}},
                                         Planted{"an_older_file_open_to_all",
                                                 [](const fs::path& file, const fs::path&) {
                                                     std::ofstream(file) << "old\n";
                                                     fs::permissions(file, fs::perms(0666));
                                                 }},
                                         Planted{"a_link_to_another_file",
                                                 [](const fs::path& file, const fs::path& outside) {
                                                     fs::create_symlink(outside, file);
                                                 }},
                                         Planted{"a_link_to_nowhere",
                                                 [](const fs::path& file, const fs::path&) {
                                                     fs::create_symlink(
                                                         file.parent_path() / "missing", file);
                                                 }}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(PrivateFileTest, ReplacingGivesTheModeAsked) {
    ASSERT_FALSE(replace_file(file_, "x", 0644));
    struct stat info {};
    ASSERT_EQ(stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(PrivateFileTest, AFailedReplacementLeavesNothingBehind) {
    fs::create_directory(file_);
    const auto error = replace_file(file_, "allow https://a.example\n");
    EXPECT_TRUE(error);
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_EQ(names(), (std::set<std::string>{"answers", "outside"}));

    EXPECT_EQ(replace_file(folder_ / "missing" / "file", "x"),
              std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST_F(PrivateFileTest, AWriteCutShortIsReportedAndTheOldFileKept) {
    write(file_, "old\n");
    // A file-size limit fails the write as a full disk does, in a child so
    // that the limit stays there.
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto error = replace_file(file_, std::string(4096, 'x'));
        _exit(error == std::make_error_code(std::errc::file_too_large) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contents_of(file_), "old\n");
    EXPECT_EQ(names(), (std::set<std::string>{"answers", "outside"}));
}

TEST_F(PrivateFileTest, CreatingNeverReplacesAnythingNorFollowsALink) {
    ASSERT_FALSE(create_file(file_, "first"));
    EXPECT_EQ(create_file(file_, "second"), std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(contents_of(file_), "first");

    const auto link = folder_ / "link";
    fs::create_symlink(outside_, link);
    EXPECT_EQ(create_file(link, "through"), std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(contents_of(outside_), "not Morvik's\n");
    const auto dangling = folder_ / "dangling";
    fs::create_symlink(folder_ / "would-be-made", dangling);
    EXPECT_TRUE(create_file(dangling, "through"));
    EXPECT_FALSE(fs::exists(folder_ / "would-be-made"));
}

TEST_F(PrivateFileTest, ReadsOnlyARegularFileAndNeverThroughALink) {
    write(file_, std::string("a\0b\n", 4));
    EXPECT_EQ(read_regular_file(file_), std::string("a\0b\n", 4));

    std::error_code error;
    const auto link = folder_ / "link";
    fs::create_symlink(outside_, link);
    EXPECT_EQ(read_regular_file(link, &error), std::nullopt);
    EXPECT_EQ(error, std::make_error_code(std::errc::too_many_symbolic_link_levels));
    EXPECT_EQ(read_regular_file(folder_ / "missing", &error), std::nullopt);
    EXPECT_EQ(error, std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(read_regular_file(folder_, &error), std::nullopt);
    // A FIFO in the file's place neither hangs the read nor is read.
    const auto fifo = folder_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_regular_file(fifo, &error), std::nullopt);
}

TEST_F(PrivateFileTest, TheLockKeepsOtherProcessesOutUntilItGoes) {
    const auto lock_file = folder_ / "lock";
    // Another process tries the lock without waiting; 0 when it got it.
    auto other_gets_it = [&] {
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
            _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        const FileLock lock(lock_file);
        ASSERT_FALSE(lock.error());
        EXPECT_FALSE(other_gets_it());
    }
    EXPECT_TRUE(other_gets_it());
}

TEST_F(PrivateFileTest, ALinkInTheLockFilesPlaceIsReplaced) {
    const auto lock_file = folder_ / "lock";
    fs::create_symlink(outside_, lock_file);
    const FileLock lock(lock_file);
    EXPECT_FALSE(lock.error());
    EXPECT_FALSE(fs::is_symlink(lock_file));
    EXPECT_EQ(contents_of(outside_), "not Morvik's\n");
    struct stat info {};
    ASSERT_EQ(lstat(lock_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace morvik
