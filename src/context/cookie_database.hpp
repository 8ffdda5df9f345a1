#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/unique_fd.hpp"

namespace morvik::context {

// WebKit keeps cookies with libsoup's SQLite storage, which writes a changed
// cookie as two statements on its one connection, each a transaction of its
// own: "DELETE FROM moz_cookies WHERE name=%Q AND host=%Q" for the old row,
// then an INSERT of the new one (nothing for a session cookie). A deletion
// alone (a server expiring the cookie, a renewal to a session cookie) is the
// same DELETE. The database Morvik prepares holds, beside libsoup's table:
// - a table of rows being deleted: libsoup's DELETE marks each row it would
//   delete, with the time, and leaves it;
// - a settling INSERT: libsoup's next INSERT deletes every marked row in its
//   own transaction, so that a renewal replaces its old row at once;
// - a settling DELETE: libsoup's next DELETE deletes every row an earlier
//   statement marked (a renewal would have written its new row before).
// A marked row stays in libsoup's table, and a network process that WebKit
// starts again in the same run reads it: Morvik has the network process
// write a marker cookie soon after each change (cookie_settle_marker), which
// settles what the change marked.
// Morvik itself never writes the database while a network process may have
// it open: libsoup sets no busy timeout, so its statement would fail on a
// lock of Morvik's, and the change would be lost.

// The cookie Morvik has the network process store to settle the database:
// a host under ".invalid", which no address reaches, so that no page ever
// gets it.
inline constexpr const char* cookie_settle_marker_name = "morvik-settled";
inline constexpr const char* cookie_settle_marker_host = "cookies.morvik.invalid";

// The lock every Morvik run on a data folder holds, shared, for as long as
// its network process may write the folder's cookie database.
inline constexpr const char* cookie_run_lock = "cookies.lock";

// This run's hold on `folder`/cookie_run_lock. A run that gets it alone (no
// other Morvik runs on the folder) holds it exclusively until share(); one
// that cannot waits until a start that holds it so is done, and shares it.
// A lock file that cannot be opened leaves the run not alone.
class CookieRun {
  public:
    explicit CookieRun(const std::filesystem::path& folder);
    CookieRun(const CookieRun&) = delete;
    CookieRun& operator=(const CookieRun&) = delete;

    // Whether no other Morvik runs on the folder, so that this start may
    // change the cookie database before WebKit opens it.
    bool alone() const noexcept { return alone_; }
    // From now on the lock is shared with the runs that start later.
    void share();

  private:
    UniqueFd fd_;
    bool alone_ = false;
};

// Before WebKit opens `file` (an SQLite database, or none yet), at a start
// that is alone on its folder, `now` in Unix seconds: makes libsoup's table
// as libsoup would (so that the triggers are in place before its first
// write), the table of rows being deleted and the triggers, and settles what
// an earlier run left marked (settle_pending_deletions). The SQLite error
// when any step fails; the database is then as it was.
std::optional<std::string> prepare_cookie_database(const std::filesystem::path& file,
                                                   std::int64_t now);

}  // namespace morvik::context
