#include "context/private_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morvik::context {
namespace {

namespace fs = std::filesystem;

struct ModeCase {
    mode_t before;
    mode_t after;
};

class PrivateMode : public testing::TestWithParam<ModeCase> {};

TEST_P(PrivateMode, TakesAwayGroupAndOtherBitsOnly) {
    EXPECT_EQ(private_mode(GetParam().before), GetParam().after) << std::oct << GetParam().before;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivateMode,
                         testing::Values(ModeCase{0644, 0600}, ModeCase{0755, 0700},
                                         ModeCase{0600, 0600}, ModeCase{0777, 0700},
                                         ModeCase{0640, 0600}, ModeCase{0444, 0400},
                                         ModeCase{04755, 04700}, ModeCase{01777, 01700},
                                         ModeCase{0, 0}));

TEST(OwnerOnlyDefaultAcl, IsTheKernelsFormOfOwnerAllGroupAndOthersNothing) {
    const std::string expected(
        "\x02\0\0\0"                    // version 2
        "\x01\0\x07\0\xff\xff\xff\xff"  // owner: rwx
        "\x04\0\0\0\xff\xff\xff\xff"    // owning group: none
        "\x20\0\0\0\xff\xff\xff\xff",   // others: none
        28);
    EXPECT_EQ(owner_only_default_acl(), expected);
}

// A scratch folder, removed with everything in it at the end of the test, and
// a umask of 022 while it lasts, as a desktop session has.
class Scratch : public testing::Test {
  protected:
    void SetUp() override {
        old_umask_ = umask(022);
        std::string pattern = (fs::temp_directory_path() / "morvik-private-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        umask(old_umask_);
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }

    static mode_t mode_of(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
    static void write(const fs::path& path, mode_t mode) {
        std::ofstream(path) << "kept";
        chmod(path.c_str(), mode);
    }
    static void folder(const fs::path& path, mode_t mode) {
        fs::create_directories(path);
        chmod(path.c_str(), mode);
    }
    // As a process creates a file, asking for `mode` (the umask and the
    // folder's default ACL then have their say).
    static void create(const fs::path& path, mode_t mode) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0) << path;
        close(fd);
    }
    // Whether the file system here keeps default ACLs, tried on a folder of its own.
    bool keeps_acls() const {
        const auto probe = root_ / "acl-probe";
        fs::create_directory(probe);
        const std::string acl = owner_only_default_acl();
        return setxattr(probe.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) == 0;
    }

    fs::path root_;
    mode_t old_umask_ = 022;
};

TEST_F(Scratch, AMissingFolderIsMade0700WithItsParentsInTheUsualMode) {
    const auto data = root_ / "share" / "deeper" / "com.morvik.app";
    ASSERT_FALSE(make_private_folder(data));
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(mode_of(root_ / "share"), 0755u);
    EXPECT_EQ(mode_of(root_ / "share" / "deeper"), 0755u);
    // Made again, it stays as it is.
    ASSERT_FALSE(make_private_folder(data));
    EXPECT_EQ(mode_of(data), 0700u);
}

TEST_F(Scratch, WhatIsCreatedInItLaterIsTheUsersAloneWhateverTheUmask) {
    if (!keeps_acls()) GTEST_SKIP() << "this file system keeps no ACLs";
    const auto data = root_ / "com.morvik.app";
    ASSERT_FALSE(make_private_folder(data));
    // As WebKit's processes create their files and folders, under umask 022.
    fs::create_directories(data / "storage" / "origin");
    create(data / "cookies", 0644);
    create(data / "storage" / "origin" / "LocalStorage.sqlite3", 0644);
    EXPECT_EQ(mode_of(data / "cookies"), 0600u);
    EXPECT_EQ(mode_of(data / "storage"), 0700u);
    EXPECT_EQ(mode_of(data / "storage" / "origin"), 0700u);
    EXPECT_EQ(mode_of(data / "storage" / "origin" / "LocalStorage.sqlite3"), 0600u);
}

TEST_F(Scratch, TheWalkIsMadeOnceNotAtEveryStart) {
    if (!keeps_acls()) GTEST_SKIP() << "this file system keeps no ACLs";
    const auto data = root_ / "com.morvik.app";
    folder(data / "storage", 0755);
    write(data / "storage" / "old", 0644);
    ASSERT_FALSE(make_private_folder(data));
    EXPECT_EQ(mode_of(data / "storage" / "old"), 0600u);
    // Whatever is created in it now is private by its ACL, so a later start
    // does not go through it again: a mode set by hand afterwards stays.
    chmod((data / "storage" / "old").c_str(), 0640);
    ASSERT_FALSE(make_private_folder(data));
    EXPECT_EQ(mode_of(data / "storage" / "old"), 0640u);
    // A folder without its ACL (a walk cut short, or another program's
    // doing) is walked again.
    ASSERT_EQ(removexattr(data.c_str(), "system.posix_acl_default"), 0);
    ASSERT_FALSE(make_private_folder(data));
    EXPECT_EQ(mode_of(data / "storage" / "old"), 0600u);
}

TEST_F(Scratch, AnOlderFolderIsTightenedWithoutFollowingLinksOutOfIt) {
    const auto data = root_ / "com.morvik.app";
    folder(data / "localstorage", 0755);
    folder(data / "databases" / "indexeddb" / "v1", 0775);
    write(data / "cookies", 0644);
    write(data / "localstorage" / "http_x.localstorage", 0664);
    write(data / "databases" / "indexeddb" / "v1" / "IndexedDB.sqlite3", 0644);
    write(data / "tool", 0755);
    write(data / "already", 0600);
    ASSERT_EQ(mkfifo((data / "fifo").c_str(), 0644), 0);
    chmod((data / "fifo").c_str(), 0644);
    chmod(data.c_str(), 0755);
    // Outside the folder, reached only through links inside it.
    folder(root_ / "outside", 0755);
    write(root_ / "outside" / "shared.txt", 0644);
    fs::create_symlink(root_ / "outside" / "shared.txt", data / "link-to-file");
    fs::create_symlink(root_ / "outside", data / "link-to-folder");
    fs::create_symlink(root_ / "nowhere", data / "dangling");

    ASSERT_FALSE(make_private_folder(data));

    const std::vector<std::pair<fs::path, mode_t>> expected = {
        {data, 0700},
        {data / "localstorage", 0700},
        {data / "databases", 0700},
        {data / "databases" / "indexeddb" / "v1", 0700},
        {data / "cookies", 0600},
        {data / "localstorage" / "http_x.localstorage", 0600},
        {data / "databases" / "indexeddb" / "v1" / "IndexedDB.sqlite3", 0600},
        {data / "tool", 0700},
        {data / "already", 0600},
        {data / "fifo", 0600},
        {root_ / "outside", 0755},
        {root_ / "outside" / "shared.txt", 0644},
    };
    for (const auto& [path, mode] : expected) EXPECT_EQ(mode_of(path), mode) << path;
    EXPECT_TRUE(fs::is_symlink(data / "link-to-file"));
    EXPECT_TRUE(fs::is_symlink(data / "dangling"));
}

TEST_F(Scratch, AFolderNamedByALinkIsTheUsersChoiceAndIsFollowed) {
    const auto real = root_ / "elsewhere";
    folder(real, 0755);
    write(real / "cookies", 0644);
    fs::create_symlink(real, root_ / "com.morvik.app");
    ASSERT_FALSE(make_private_folder(root_ / "com.morvik.app"));
    EXPECT_EQ(mode_of(real), 0700u);
    EXPECT_EQ(mode_of(real / "cookies"), 0600u);
}

TEST_F(Scratch, AFileInTheWayIsNotAFolder) {
    write(root_ / "a-file", 0644);
    for (const auto& data : {root_ / "a-file", root_ / "a-file" / "com.morvik.app",
                             root_ / "a-file" / "deeper" / "com.morvik.app"}) {
        const auto error = make_private_folder(data);
        EXPECT_EQ(error.value(), ENOTDIR) << data << ": " << error.message();
    }
    EXPECT_EQ(mode_of(root_ / "a-file"), 0644u);
}

}  // namespace
}  // namespace morvik::context
