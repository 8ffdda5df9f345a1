#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace morvik {

// Puts `contents` in place of `file` at once, so that a crash or a full disk
// leaves either the old file or the new one, never half of one: written to a
// new temporary file beside it (created exclusively and never through a link,
// "<name>.tmp-XXXXXXXX", mode `mode`), flushed to the disk, renamed over
// `file` and the rename flushed with the folder. A symbolic link in `file`'s
// place is replaced by the file, never written through. The error when any
// step fails; the temporary file is then removed and `file` left as it was.
std::error_code replace_file(const std::filesystem::path& file, std::string_view contents,
                             mode_t mode = 0600);

// Writes `contents` to a new file at `file`, which must not exist yet (a link
// there counts as existing), flushed to the disk. Nothing is left behind on
// failure.
std::error_code create_file(const std::filesystem::path& file, std::string_view contents,
                            mode_t mode = 0600);

// The whole of a regular file, read without following a link: nullopt for a
// missing file, a link, anything not a regular file or a read error, with
// the reason in `error` when given.
std::optional<std::string> read_regular_file(const std::filesystem::path& file,
                                             std::error_code* error = nullptr);

// An exclusive lock (flock) on `file`, a lock file that holds nothing,
// created 0600 when missing; a link in its place is replaced by a file.
// Held until the object goes. Blocks while another process holds it.
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& file);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Why the lock could not be taken; empty when it is held.
    std::error_code error() const { return error_; }

  private:
    int fd_ = -1;
    std::error_code error_;
};

}  // namespace morvik
