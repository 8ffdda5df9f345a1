/*
 * Runs the cookie file functions on real files in a temporary folder made anew for each test, then
 * checks the contents, modes and names left there. mend_cookie_file rewrites a damaged text file
 * once a copy is kept; take_text_cookie_file and finish_text_cookie_import form a two-step import
 * with a pending file between them; move_cookie_links_aside renames links that stand where the
 * database goes. The time is passed in as a fixed value, so the dated names can be spelled out
 * exactly.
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

// The two lines differ only in name and value, so a comparison shows which survived and in what
// order. Their expiry, 2030-01-01 UTC, is later than now.
const std::string a = "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\ta\t1\tLax\n";
const std::string b = "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tb\t2\tLax\n";
// 2026-01-07 10:15:30 UTC.
constexpr std::time_t now = 1767780930;

class CookieFile : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the real name over the XXXXXX in place, so folder_ can be set only after
        // the call.
        std::string pattern = (fs::temp_directory_path() / "morvik-cookies-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "cookies";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void put(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        // Set outright, whatever the umask: a later 0600 shows that the tested code made the file,
        // and 0644 that it left it alone.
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
        // lstat reports on a link itself, not on its target.
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
    // Counts links as well as files, so a forgotten temporary file shows up here.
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
    // No newline follows the 512 NULs, so they run straight into b's line. Expecting a + b below
    // means that b is recovered from that line, not dropped with it.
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
    // With the same now, the first copy's name is already taken; that copy must not be
    // overwritten.
    put(file_, b + "junk\n");
    const auto second = mend_cookie_file(file_, now);
    ASSERT_TRUE(second.has_value());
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
    // Still the mode put() gave it, so an intact file is not even rewritten with the same text.
    EXPECT_EQ(mode_of(file_), 0644u);

    const auto elsewhere = folder_ / "elsewhere";
    // The target is damaged on purpose: following the link would change it.
    put(elsewhere, a + "junk\n");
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
    // The plain name and -2 to -99 make 99 copies; with the cookie file itself that gives the 100
    // entries expected below. The temporary path keeps += from changing base.
    for (int n = 2; n < 100; ++n) put(fs::path(base) += "-" + std::to_string(n), "older copy");
    EXPECT_FALSE(mend_cookie_file(file_, now).has_value());
    EXPECT_EQ(read(file_), a + "junk\n");
    EXPECT_EQ(entries(), 100u);
}

// The length is given because the text holds NULs: without it the string would end after the first
// 15 characters.
const std::string sqlite_head("SQLite format 3\0\x10\x00\x01\x01", 20);

TEST_F(CookieFile, ADatabaseIsNeverMendedAsText) {
    put(file_, sqlite_head + std::string(4096, '\0'));
    EXPECT_EQ(mend_cookie_file(file_, now), std::nullopt);
    EXPECT_EQ(read(file_), sqlite_head + std::string(4096, '\0'));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(CookieFile, ATextFileIsTakenInOnceAndThenKeptAside) {
    // The first line is a plain comment and yields no cookie, while the #HttpOnly_ prefix marks a
    // real one: it must set http_only and be stripped from the domain.
    const std::string text = "# HTTP Cookie File\n" + a + "#HttpOnly_" + b;
    put(file_, text);
    auto import = take_text_cookie_file(folder_, now);
    ASSERT_TRUE(import);
    // Out of the database's way, so that WebKit makes a new one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file_)));
    EXPECT_EQ(import->pending, folder_ / pending_cookie_import);
    EXPECT_EQ(mode_of(import->pending), 0600u);
    ASSERT_EQ(import->cookies.size(), 2u);
    EXPECT_EQ(import->cookies[0],
              (TextCookie{"127.0.0.1", false, "/", false, 1893456000, "a", "1", SameSite::lax}));
    EXPECT_TRUE(import->cookies[1].http_only);
    EXPECT_EQ(import->cookies[1].domain, "127.0.0.1");

    // A start cut short before the cookies were all in takes them in again.
    put(file_, sqlite_head);
    // A database now stands at the cookies path, so these cookies can only come from the pending
    // file.
    auto again = take_text_cookie_file(folder_, now);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cookies, import->cookies);

    const auto kept = finish_text_cookie_import(*again, now);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, folder_ / "cookies.text-20260107T101530Z");
    EXPECT_EQ(read(*kept), text);
    EXPECT_EQ(mode_of(*kept), 0600u);
    // Finishing moved the pending file to its dated name, so there is nothing left to import a
    // second time.
    EXPECT_EQ(take_text_cookie_file(folder_, now), std::nullopt);
    EXPECT_EQ(read(file_), sqlite_head);
}

TEST_F(CookieFile, NothingIsTakenFromADatabaseAnEmptyFileOrALink) {
    EXPECT_EQ(take_text_cookie_file(folder_, now), std::nullopt);
    put(file_, "");
    EXPECT_EQ(take_text_cookie_file(folder_, now), std::nullopt);
    put(file_, sqlite_head);
    EXPECT_EQ(take_text_cookie_file(folder_, now), std::nullopt);
    fs::remove(file_);
    // The target is a valid text cookie file, which would be taken in if the link were followed.
    put(folder_ / "outside", a);
    fs::create_symlink(folder_ / "outside", file_);
    EXPECT_EQ(take_text_cookie_file(folder_, now), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(read(folder_ / "outside"), a);
}

TEST_F(CookieFile, LinksWhereTheDatabaseGoesAreMovedAsideNotFollowed) {
    put(folder_ / "outside", a);
    for (const char* name : {"cookies", "cookies-journal", "cookies-wal", "cookies-shm"})
        fs::create_symlink(folder_ / "outside", folder_ / name);
    // Occupies the first name the cookies link would get, which pushes it to -2; the journal's own
    // name is free and needs no suffix.
    put(folder_ / "cookies.link-20260107T101530Z", "taken");
    const auto moved = move_cookie_links_aside(folder_, now);
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved[0], folder_ / "cookies.link-20260107T101530Z-2");
    EXPECT_EQ(moved[1], folder_ / "cookies-journal.link-20260107T101530Z");
    for (const auto& path : moved) EXPECT_TRUE(fs::is_symlink(path)) << path;
    // symlink_status looks at the name itself, so even a dangling link would count as present.
    for (const char* name : {"cookies", "cookies-journal", "cookies-wal", "cookies-shm"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / name))) << name;
    EXPECT_EQ(read(folder_ / "outside"), a);
    EXPECT_EQ(read(folder_ / "cookies.link-20260107T101530Z"), "taken");

    // A regular database and journal stay where they are.
    put(file_, sqlite_head);
    // SQLite needs the journal beside its database to roll back a transaction that was cut short.
    put(folder_ / "cookies-journal", "journal");
    EXPECT_TRUE(move_cookie_links_aside(folder_, now).empty());
    EXPECT_EQ(read(file_), sqlite_head);
}

}  // namespace
}  // namespace morvik::context
