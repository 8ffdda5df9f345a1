#include "context/cookie_database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "context/cookie_deletions.hpp"

namespace morvik::context {
namespace {

bool lock(int fd, short type, bool wait) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    // Open-file-description locks: held by this run's descriptor alone, and
    // changed from exclusive to shared in one step.
    while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0)
        if (errno != EINTR) return false;
    return true;
}

struct DatabaseCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// libsoup's own table, as it makes it when it finds none.
constexpr const char* libsoup_table =
    "CREATE TABLE IF NOT EXISTS moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, "
    "host TEXT, path TEXT, expiry INTEGER, lastAccessed INTEGER, isSecure INTEGER, "
    "isHttpOnly INTEGER, sameSite INTEGER)";

constexpr const char* deleting_table =
    "CREATE TABLE IF NOT EXISTS morvik_deleting (id INTEGER PRIMARY KEY, marked_at REAL NOT NULL)";

struct Trigger {
    const char* name;
    const char* sql;  // as sqlite_master keeps it
};

// Each is made again when its text in the database differs from this.
constexpr Trigger triggers[] = {
    // libsoup's DELETE marks the row and leaves it. Rows an earlier statement
    // marked are deleted first: had that been half of a renewal, its INSERT
    // would have come before this statement. (One DELETE marks the rows of
    // one name and host, so the rows of others are an earlier statement's.)
    {"morvik_delete_later",
     "CREATE TRIGGER morvik_delete_later BEFORE DELETE ON moz_cookies\n"
     "WHEN NOT EXISTS (SELECT 1 FROM morvik_deleting WHERE id = OLD.id)\n"
     "BEGIN\n"
     "  DELETE FROM moz_cookies WHERE id IN (SELECT d.id FROM morvik_deleting d\n"
     "    JOIN moz_cookies c ON c.id = d.id WHERE c.name IS NOT OLD.name OR c.host IS NOT "
     "OLD.host);\n"
     "  INSERT INTO morvik_deleting (id, marked_at) VALUES (OLD.id, julianday('now'));\n"
     "  SELECT RAISE(IGNORE);\n"
     "END"},
    // A row deleted for good takes its mark along, so that a mark never
    // names the next row to get its id.
    {"morvik_deleted",
     "CREATE TRIGGER morvik_deleted AFTER DELETE ON moz_cookies\n"
     "BEGIN\n"
     "  DELETE FROM morvik_deleting WHERE id = OLD.id;\n"
     "END"},
    // libsoup's INSERT settles every marked row in its own transaction: the
    // old row of the cookie it renews, and any deletion before it.
    {"morvik_settle",
     "CREATE TRIGGER morvik_settle AFTER INSERT ON moz_cookies\n"
     "BEGIN\n"
     "  DELETE FROM moz_cookies WHERE id IN (SELECT id FROM morvik_deleting) AND id <> NEW.id;\n"
     "END"},
};

// Each marked row with what settling it needs to know.
constexpr const char* marked_rows =
    "SELECT d.id, d.marked_at, c.id IS NULL, c.name, c.host, c.path, c.expiry,\n"
    "  EXISTS (SELECT 1 FROM moz_cookies o WHERE o.name IS c.name AND o.host IS c.host\n"
    "    AND o.path IS c.path AND o.id NOT IN (SELECT id FROM morvik_deleting))\n"
    "FROM morvik_deleting d LEFT JOIN moz_cookies c ON c.id = d.id";

class Session {
  public:
    explicit Session(sqlite3* db) : db_(db) {}

    std::optional<std::string> run(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return std::nullopt;
        std::string error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return error;
    }

    Statement prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return nullptr;
        return Statement(statement);
    }

    std::string error() const { return sqlite3_errmsg(db_); }

  private:
    sqlite3* db_;
};

std::string column_text(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::optional<std::string> make_triggers(Session& session) {
    const auto current =
        session.prepare("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?1");
    if (!current) return session.error();
    for (const auto& trigger : triggers) {
        sqlite3_reset(current.get());
        sqlite3_bind_text(current.get(), 1, trigger.name, -1, SQLITE_STATIC);
        const int step = sqlite3_step(current.get());
        if (step == SQLITE_ROW && column_text(current.get(), 0) == trigger.sql) continue;
        if (step != SQLITE_ROW && step != SQLITE_DONE) return session.error();
        sqlite3_reset(current.get());
        const std::string drop = std::string("DROP TRIGGER IF EXISTS ") + trigger.name;
        if (auto error = session.run(drop.c_str())) return error;
        if (auto error = session.run(trigger.sql)) return error;
    }
    return std::nullopt;
}

std::optional<std::string> settle_marked_rows(Session& session, std::int64_t now) {
    std::vector<PendingDeletion> pending;
    {
        const auto rows = session.prepare(marked_rows);
        if (!rows) return session.error();
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
            PendingDeletion p;
            p.id = sqlite3_column_int64(rows.get(), 0);
            p.marked_at = sqlite3_column_double(rows.get(), 1);
            p.gone = sqlite3_column_int(rows.get(), 2) != 0;
            p.name = column_text(rows.get(), 3);
            p.host = column_text(rows.get(), 4);
            p.path = column_text(rows.get(), 5);
            p.expiry = sqlite3_column_int64(rows.get(), 6);
            p.superseded = sqlite3_column_int(rows.get(), 7) != 0;
            pending.push_back(std::move(p));
        }
        if (step != SQLITE_DONE) return session.error();
    }
    if (pending.empty()) return std::nullopt;
    const auto settled = settle_pending_deletions(pending, now);
    // A marked row is deleted for good (its mark with it); a kept row loses
    // its mark alone.
    const auto remove = session.prepare("DELETE FROM moz_cookies WHERE id = ?1");
    const auto unmark = session.prepare("DELETE FROM morvik_deleting WHERE id = ?1");
    if (!remove || !unmark) return session.error();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        for (sqlite3_stmt* statement :
             {settled[i] == Settlement::apply ? remove.get() : nullptr, unmark.get()}) {
            if (!statement) continue;
            sqlite3_reset(statement);
            sqlite3_bind_int64(statement, 1, pending[i].id);
            if (sqlite3_step(statement) != SQLITE_DONE) return session.error();
        }
    }
    return std::nullopt;
}

}  // namespace

CookieRun::CookieRun(const std::filesystem::path& folder) {
    const auto file = folder / cookie_run_lock;
    for (int attempt = 0; attempt < 2; ++attempt) {
        fd_ = UniqueFd(open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd_.get() >= 0 || errno != ELOOP) break;
        // A link where the lock file goes: the lock file takes its place.
        unlink(file.c_str());
    }
    if (fd_.get() < 0) return;
    alone_ = lock(fd_.get(), F_WRLCK, false);
    if (!alone_ && !lock(fd_.get(), F_RDLCK, true)) fd_.reset();
}

void CookieRun::share() {
    if (alone_ && fd_.get() >= 0) lock(fd_.get(), F_RDLCK, true);
    alone_ = false;
}

std::optional<std::string> prepare_cookie_database(const std::filesystem::path& file,
                                                   std::int64_t now) {
    // A new database is the user's alone, as the data folder's files are.
    {
        const UniqueFd made(
            open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    const Database db(raw);
    if (opened != SQLITE_OK) return db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(opened);
    sqlite3_busy_timeout(db.get(), 2000);
    Session session(db.get());
    if (auto error = session.run("BEGIN IMMEDIATE")) return error;
    std::optional<std::string> error = session.run(libsoup_table);
    if (!error) error = session.run(deleting_table);
    if (!error) error = make_triggers(session);
    if (!error) error = settle_marked_rows(session, now);
    if (!error) error = session.run("COMMIT");
    if (error) session.run("ROLLBACK");
    return error;
}

}  // namespace morvik::context
