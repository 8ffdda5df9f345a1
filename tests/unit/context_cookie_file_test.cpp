/*
 * Runs mend_cookie_file on real files in a fresh temporary folder, then checks both the returned
 * value and what is left on disk. A fixed clock value makes the name of the kept copy predictable,
 * and counting the folder's entries shows whether extra files appeared. An empty result covers two
 * outcomes here: nothing to mend, and a damaged file whose original could not be kept.
 */
#include "context/cookie_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace morvik::context {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string a = "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\ta\t1\tLax\n";
const std::string b = "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tb\t2\tLax\n";
// 2026-01-07 10:15:30 UTC.
constexpr std::time_t now = 1767780930;

class CookieFile : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvik-cookies-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern must be a writable string; afterwards
        // it holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "cookies";
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void put(const fs::path& path, const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and closed before anything reads the file.
        std::ofstream(path, std::ios::binary) << text;
        // 0644 differs from the 0600 of a mended file, so a mode check can tell a replaced file
        // from an untouched one.
        chmod(path.c_str(), 0644);
    }
    static std::string read(const fs::path& path) {
        std::string text(fs::file_size(path), '\0');
        std::ifstream(path, std::ios::binary)
            .read(text.data(), static_cast<std::streamsize>(text.size()));
        return text;
    }
    static unsigned mode_of(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
    fs::path file_;
};

TEST(DamagedCopyName, CarriesTheUtcTime) {
    EXPECT_EQ(damaged_copy_name("cookies", now), "cookies.damaged-20260107T101530Z");
}

TEST_F(CookieFile, ADamagedFileIsKeptAsideAndReplacedByItsWellFormedLines) {
    const std::string damaged = a + std::string(512, '\0') + b;
    put(file_, damaged);
    const auto repair = mend_cookie_file(file_, now);
    ASSERT_TRUE(repair.has_value());
    EXPECT_EQ(repair->damaged_copy, folder_ / "cookies.damaged-20260107T101530Z");
    EXPECT_EQ(repair->cookies, 2u);
    EXPECT_EQ(read(file_), a + b);
    EXPECT_EQ(read(repair->damaged_copy), damaged);
    EXPECT_EQ(mode_of(file_), 0600u);
    EXPECT_EQ(mode_of(repair->damaged_copy), 0600u);
    // No temporary file is left behind, and the mended file needs no more.
    EXPECT_EQ(entries(), 2u);
    EXPECT_FALSE(mend_cookie_file(file_, now).has_value());
    EXPECT_EQ(entries(), 2u);
}

TEST_F(CookieFile, ASecondRepairInTheSameSecondTakesTheNextName) {
    put(file_, a + "junk\n");
    ASSERT_TRUE(mend_cookie_file(file_, now).has_value());
    put(file_, b + "junk\n");
    const auto second = mend_cookie_file(file_, now);
    ASSERT_TRUE(second.has_value());
    // The first repair took the plain name, so the suffix starts at -2 and the earlier copy keeps
    // its contents.
    EXPECT_EQ(second->damaged_copy, folder_ / "cookies.damaged-20260107T101530Z-2");
    EXPECT_EQ(read(file_), b);
    EXPECT_EQ(read(folder_ / "cookies.damaged-20260107T101530Z"), a + "junk\n");
}

TEST_F(CookieFile, IntactMissingAndLinkedFilesAreLeftAlone) {
    EXPECT_FALSE(mend_cookie_file(file_, now).has_value());
    EXPECT_EQ(entries(), 0u);

    put(file_, a + b);
    EXPECT_FALSE(mend_cookie_file(file_, now).has_value());
    EXPECT_EQ(read(file_), a + b);
    EXPECT_EQ(mode_of(file_), 0644u);

    const auto elsewhere = folder_ / "elsewhere";
    put(elsewhere, a + "junk\n");
    // The name must be free first, as create_symlink fails on an existing entry.
    fs::remove(file_);
    fs::create_symlink(elsewhere, file_);
    EXPECT_FALSE(mend_cookie_file(file_, now).has_value());
    EXPECT_EQ(read(elsewhere), a + "junk\n");
    EXPECT_TRUE(fs::is_symlink(file_));
}

TEST_F(CookieFile, NothingIsReplacedWhenTheOriginalCannotBeKept) {
    put(file_, a + "junk\n");
    // Every name the copy could take is taken.
    const auto base = folder_ / "cookies.damaged-20260107T101530Z";
    put(base, "older copy");
    // += appends to the file name itself, where / would name a child. The base and -2 to -99 make
    // 99 copies, so with the cookie file the folder holds 100 entries.
    for (int n = 2; n < 100; ++n) put(fs::path(base) += "-" + std::to_string(n), "older copy");
    EXPECT_FALSE(mend_cookie_file(file_, now).has_value());
    EXPECT_EQ(read(file_), a + "junk\n");
    EXPECT_EQ(entries(), 100u);
}

}  // namespace
}  // namespace morvik::context
