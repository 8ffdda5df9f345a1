#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvik::context {

// libsoup stores a changed cookie as two statements, each a transaction of
// its own: the old row deleted by name and host, then the new row inserted.
// A kill between them would cost the cookie, so the cookie database keeps a
// deleted row, marked as being deleted, until the next write settles it (see
// cookie_database.hpp). What a start finds still marked is the last change of
// a run that ended before another write: the cut-short first half of a
// renewal, or a deletion in the run's last moments.

// A row marked as being deleted, as a start finds it.
struct PendingDeletion {
    std::int64_t id = 0;
    // The marked row is no longer there.
    bool gone = false;
    std::string name;
    std::string host;
    std::string path;
    std::int64_t expiry = 0;  // Unix seconds
    // When the row was marked, in the database's own clock (a Julian day).
    double marked_at = 0;
    // Another row of the same name, host and path that is not being deleted:
    // the cookie that took this one's place.
    bool superseded = false;

    friend bool operator==(const PendingDeletion&, const PendingDeletion&) = default;
};

enum class Settlement {
    // Delete the row: its deletion was complete (or there is nothing left).
    apply,
    // Keep the row as it was: the change that deleted it may have been cut
    // short before the new row could be written.
    keep,
};

// What to do with each row marked as being deleted (in the same order), at
// a start that has the database to itself, `now` in Unix seconds:
// - a row that is gone, superseded or expired is deleted;
// - only the newest deletion can have been cut short: one statement deletes
//   the rows of one name and host, and any later write would have settled
//   every earlier one, so rows of another name or host than the newest
//   marked row's are deleted;
// - the rows of the newest deletion are kept, as a renewal that the end of
//   the run cut in half loses the cookie otherwise. A deletion is lost only
//   in that case, when nothing was written after it before the run ended.
std::vector<Settlement> settle_pending_deletions(std::span<const PendingDeletion> pending,
                                                 std::int64_t now);

}  // namespace morvik::context
