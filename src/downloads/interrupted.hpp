#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/unique_fd.hpp"

namespace morvik::downloads {

// A download that has yet to finish, as the data folder records it: where it
// came from, the name it was to get and its temporary file (WebKit's own
// intermediate file beside it is that name with ".wkdownload" added).
struct RecordedDownload {
    std::string uri;
    std::string name;
    std::filesystem::path temporary;

    friend bool operator==(const RecordedDownload&, const RecordedDownload&) = default;
};

// The record's text: a line a download, its fields separated by tabs, with
// '%', tabs and line ends written as %25, %09, %0A and %0D.
std::string record_text(const std::vector<RecordedDownload>& downloads);

// The downloads in a record's text. A line that is not one (cut short, a
// temporary name that is not one of Morvik's, a relative path) is left out;
// at most max_recorded are read.
std::vector<RecordedDownload> parse_record(std::string_view text);
inline constexpr std::size_t max_recorded = 1000;

// Whether `path` is one Morvik gives a download's temporary file, or WebKit's
// intermediate file beside it: absolute, named "<name>.XXXXXX.part" or that
// with ".wkdownload" added. Only such files are ever removed at start.
bool is_temporary_path(const std::filesystem::path& path);

// This run's record of its running downloads in `folder` (a folder of the
// data folder, made private when missing), beside those of other Morvik
// processes on the same data folder, each held by a lock of its own. Making
// it removes the temporary files named in the records of runs that ended
// without finishing their downloads, and keeps what those downloads were.
class DownloadRecord {
  public:
    explicit DownloadRecord(std::filesystem::path folder);
    DownloadRecord(const DownloadRecord&) = delete;
    DownloadRecord& operator=(const DownloadRecord&) = delete;
    // A run that ends in order leaves no record.
    ~DownloadRecord();

    // The downloads that earlier runs left unfinished.
    const std::vector<RecordedDownload>& interrupted() const noexcept { return interrupted_; }

    // Records the downloads that now run, in place of what was recorded.
    void record(const std::vector<RecordedDownload>& running);

  private:
    std::filesystem::path folder_;
    std::string id_;
    // Held while this run lasts; none when the folder cannot hold records.
    std::optional<UniqueFd> lock_;
    std::vector<RecordedDownload> interrupted_;
};

}  // namespace morvik::downloads
