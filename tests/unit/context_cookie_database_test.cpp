#include "context/cookie_database.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "context/cookie_deletions.hpp"

namespace morvik::context {
namespace {

namespace fs = std::filesystem;

// 2026-01-07 10:15:30 UTC, and a day later.
constexpr std::int64_t now = 1767780930;
constexpr std::int64_t tomorrow = now + 86400;

// ---- which marked rows a start keeps ----

PendingDeletion marked(std::int64_t id, std::string name, double at, std::string path = "/") {
    PendingDeletion p;
    p.id = id;
    p.name = std::move(name);
    p.host = "dashboard.example";
    p.path = std::move(path);
    p.expiry = tomorrow;
    p.marked_at = at;
    return p;
}

TEST(SettlePendingDeletions, KeepsOnlyTheNewestDeletionOfARowThatIsStillWanted) {
    using enum Settlement;
    auto gone = marked(1, "sid", 10);
    gone.gone = true;
    auto expired = marked(2, "sid", 10);
    expired.expiry = now;
    auto superseded = marked(3, "sid", 10);
    superseded.superseded = true;
    auto other_host = marked(4, "sid", 10);
    other_host.host = "other.example";
    struct Case {
        const char* what;
        std::vector<PendingDeletion> pending;
        std::vector<Settlement> settled;
    };
    const Case cases[] = {
        {"nothing marked", {}, {}},
        {"a renewal cut in half", {marked(1, "sid", 10)}, {keep}},
        {"one deletion over two paths",
         {marked(1, "sid", 10), marked(2, "sid", 10, "/app")},
         {keep, keep}},
        {"an earlier deletion, then the newest",
         {marked(1, "theme", 9), marked(2, "sid", 10)},
         {apply, keep}},
        {"the newest first in the table",
         {marked(2, "sid", 10), marked(1, "theme", 9)},
         {keep, apply}},
        {"the same name on another host is another deletion",
         {other_host, marked(5, "sid", 11)},
         {apply, keep}},
        {"a mark whose row is gone", {gone}, {apply}},
        {"a row gone by the newest mark settles the others",
         {marked(6, "sid", 9),
          [&] {
              auto newest = gone;
              newest.marked_at = 12;
              return newest;
          }()},
         {apply, apply}},
        {"an expired row", {expired}, {apply}},
        {"a row another took the place of", {superseded}, {apply}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settle_pending_deletions(c.pending, now), c.settled) << c.what;
}

// ---- the database, written as libsoup writes it ----

class CookieDatabase : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvik-cookie-db-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "cookies";
    }
    void TearDown() override {
        close_soup();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // A start: Morvik prepares the database, then libsoup opens it, as
    // soup-cookie-jar-db.c does (its pragmas, its migration, no busy timeout).
    void start() {
        close_soup();
        ASSERT_EQ(prepare_cookie_database(file_, now), std::nullopt);
        ASSERT_EQ(sqlite3_open(file_.c_str(), &soup_), SQLITE_OK);
        exec("PRAGMA synchronous = OFF; PRAGMA secure_delete = 1;");
        sqlite3_exec(soup_, "ALTER TABLE moz_cookies ADD COLUMN sameSite INTEGER DEFAULT 0",
                     nullptr, nullptr, nullptr);
    }
    // The end of a run at any moment: libsoup's connection simply goes, as
    // SIGKILL ends it between two statements.
    void close_soup() {
        if (soup_) sqlite3_close(soup_);
        soup_ = nullptr;
    }

    void exec(const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(soup_, sql, nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // libsoup's two statements, formatted as it formats them.
    void soup_delete(const char* name, const char* host = "dashboard.example") {
        char* sql =
            sqlite3_mprintf("DELETE FROM moz_cookies WHERE name=%Q AND host=%Q;", name, host);
        exec(sql);
        sqlite3_free(sql);
    }
    void soup_insert(const char* name, const char* value, const char* path = "/",
                     const char* host = "dashboard.example") {
        char* sql = sqlite3_mprintf(
            "INSERT INTO moz_cookies VALUES(NULL, %Q, %Q, %Q, %Q, %d, NULL, %d, %d, %d);", name,
            value, host, path, static_cast<int>(tomorrow), 0, 1, 1);
        exec(sql);
        sqlite3_free(sql);
    }
    void renew(const char* name, const char* value) {
        soup_delete(name);
        soup_insert(name, value);
    }
    // What the network process writes when Morvik stores its marker.
    void marker() {
        soup_delete(cookie_settle_marker_name, cookie_settle_marker_host);
        soup_insert(cookie_settle_marker_name, "1", "/", cookie_settle_marker_host);
    }

    // "name@path=value" of each cookie libsoup reads at its start, its own
    // query; the marker left out.
    std::multimap<std::string, std::string> loaded() {
        std::multimap<std::string, std::string> found;
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(soup_,
                                     "SELECT id, name, value, host, path, expiry, lastAccessed, "
                                     "isSecure, isHttpOnly, sameSite FROM moz_cookies;",
                                     -1, &query, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(query) == SQLITE_ROW) {
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(query, 1));
            if (name == cookie_settle_marker_name) continue;
            found.emplace(name + "@" + reinterpret_cast<const char*>(sqlite3_column_text(query, 4)),
                          reinterpret_cast<const char*>(sqlite3_column_text(query, 2)));
        }
        sqlite3_finalize(query);
        return found;
    }
    using Cookies = std::multimap<std::string, std::string>;

    fs::path folder_;
    fs::path file_;
    sqlite3* soup_ = nullptr;
};

TEST_F(CookieDatabase, ARenewalCutShortAtAnyStatementLosesNoCookie) {
    // Each run: two cookies stored, then a sequence of libsoup's statements
    // that the end of the run cuts after `steps` of them.
    struct Case {
        const char* what;
        int steps;
        Cookies after;
    };
    const Case cases[] = {
        {"cut before the renewal", 0, {{"sid@/", "1"}, {"theme@/", "dark"}}},
        {"cut between its DELETE and its INSERT", 1, {{"sid@/", "1"}, {"theme@/", "dark"}}},
        {"renewal complete", 2, {{"sid@/", "2"}, {"theme@/", "dark"}}},
        {"cut inside the next renewal", 3, {{"sid@/", "2"}, {"theme@/", "dark"}}},
        {"both complete", 4, {{"sid@/", "2"}, {"theme@/", "light"}}},
    };
    for (const auto& c : cases) {
        fs::remove(file_);
        start();
        soup_insert("sid", "1");
        soup_insert("theme", "dark");
        const std::vector<std::function<void()>> statements = {
            [&] { soup_delete("sid"); }, [&] { soup_insert("sid", "2"); },
            [&] { soup_delete("theme"); }, [&] { soup_insert("theme", "light"); }};
        for (int i = 0; i < c.steps; ++i) statements[static_cast<std::size_t>(i)]();
        start();
        EXPECT_EQ(loaded(), c.after) << c.what;
        // And the next start finds the same.
        start();
        EXPECT_EQ(loaded(), c.after) << c.what << ", once more";
    }
}

TEST_F(CookieDatabase, ADeletionFollowedByAnyWriteStaysDeleted) {
    struct Case {
        const char* what;
        std::function<void()> after_logout;
        Cookies after;
    };
    const Case cases[] = {
        // Nothing written after it before the end: it may have been half of
        // a renewal, and the cookie stays.
        {"nothing after it", [] {}, {{"sid@/", "1"}, {"theme@/", "dark"}}},
        {"Morvik's marker", [this] { marker(); }, {{"theme@/", "dark"}}},
        {"another cookie renewed", [this] { renew("theme", "light"); }, {{"theme@/", "light"}}},
        {"another cookie deleted", [this] { soup_delete("theme"); }, {{"theme@/", "dark"}}},
        {"a new cookie",
         [this] { soup_insert("lang", "en"); },
         {{"theme@/", "dark"}, {"lang@/", "en"}}},
    };
    for (const auto& c : cases) {
        fs::remove(file_);
        start();
        soup_insert("sid", "1");
        soup_insert("theme", "dark");
        soup_delete("sid");  // the server expired it, or renewed it as a session cookie
        c.after_logout();
        start();
        EXPECT_EQ(loaded(), c.after) << c.what;
    }
}

TEST_F(CookieDatabase, EndsAsLibsoupWouldHaveLeftItOnceSettled) {
    start();
    // libsoup deletes by name and host, whatever the path: a renewal of one
    // path takes the other path's row too, as libsoup alone would.
    soup_insert("sid", "1", "/");
    soup_insert("sid", "1", "/app");
    soup_delete("sid");
    soup_insert("sid", "2", "/");
    // A row deleted twice (renewed as a session cookie, then deleted again)
    // goes at the second time; the next row may get its id.
    soup_insert("theme", "dark");
    soup_delete("theme");
    soup_delete("theme");
    soup_insert("lang", "en");
    marker();
    start();
    EXPECT_EQ(loaded(), (Cookies{{"sid@/", "2"}, {"lang@/", "en"}}));
}

TEST_F(CookieDatabase, MakesLibsoupsTableAndKeepsAnEarlierDatabasesRows) {
    // A new database: libsoup finds its table and reads from it at once.
    start();
    EXPECT_EQ(loaded(), Cookies{});
    struct stat info {};
    ASSERT_EQ(stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A database libsoup made before Morvik prepared any.
    close_soup();
    fs::remove(file_);
    ASSERT_EQ(sqlite3_open(file_.c_str(), &soup_), SQLITE_OK);
    exec(
        "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT, "
        "path TEXT, expiry INTEGER, lastAccessed INTEGER, isSecure INTEGER, isHttpOnly INTEGER, "
        "sameSite INTEGER)");
    soup_insert("sid", "1");
    start();
    EXPECT_EQ(loaded(), (Cookies{{"sid@/", "1"}}));
    soup_delete("sid");
    start();
    EXPECT_EQ(loaded(), (Cookies{{"sid@/", "1"}})) << "the triggers were not added";
}

TEST_F(CookieDatabase, ReplacesATriggerThatIsNotItsOwn) {
    start();
    exec("DROP TRIGGER morvik_settle");
    exec("CREATE TRIGGER morvik_settle AFTER INSERT ON moz_cookies BEGIN SELECT 1; END");
    start();
    soup_insert("sid", "1");
    renew("sid", "2");
    start();
    EXPECT_EQ(loaded(), (Cookies{{"sid@/", "2"}}));
}

TEST_F(CookieDatabase, LeavesWhatIsNotADatabaseAsItIs) {
    const std::string text = "# HTTP Cookie File\n";
    std::ofstream(file_, std::ios::binary) << text;
    EXPECT_NE(prepare_cookie_database(file_, now), std::nullopt);
    std::string kept(fs::file_size(file_), '\0');
    std::ifstream(file_, std::ios::binary)
        .read(kept.data(), static_cast<std::streamsize>(kept.size()));
    EXPECT_EQ(kept, text);
    // Never through a link.
    fs::remove(file_);
    fs::create_symlink(folder_ / "elsewhere", file_);
    EXPECT_NE(prepare_cookie_database(file_, now), std::nullopt);
    EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
}

TEST_F(CookieDatabase, ARunIsAloneOnlyWhileNoOtherHoldsTheFolder) {
    auto first = std::make_unique<CookieRun>(folder_);
    EXPECT_TRUE(first->alone());
    first->share();
    EXPECT_FALSE(first->alone());
    {
        CookieRun second(folder_);
        EXPECT_FALSE(second.alone());
    }
    first.reset();
    // A link in the lock file's place is replaced, never followed.
    fs::remove(folder_ / cookie_run_lock);
    fs::create_symlink(folder_ / "elsewhere", folder_ / cookie_run_lock);
    CookieRun third(folder_);
    EXPECT_TRUE(third.alone());
    EXPECT_FALSE(fs::is_symlink(folder_ / cookie_run_lock));
    EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
}

}  // namespace
}  // namespace morvik::context
