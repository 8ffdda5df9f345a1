#include "downloads/interrupted.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <span>
#include <system_error>

#include "common/os_random.hpp"
#include "common/private_file.hpp"

namespace morvik::downloads {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view lock_suffix = ".lock";
constexpr std::string_view record_suffix = ".record";
// A lock is made under this name and takes its own once held, so that no
// other run ever sees it unheld.
constexpr std::string_view new_lock_suffix = ".lock-new";
// Where a record is written before it takes its name.
constexpr std::string_view new_record_infix = ".record.tmp-";
// A record longer than this is not Morvik's.
constexpr std::size_t max_record_bytes = 1 << 20;

std::string escaped(std::string_view field) {
    std::string out;
    for (char c : field) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\t':
                out += "%09";
                break;
            case '\n':
                out += "%0A";
                break;
            case '\r':
                out += "%0D";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<std::string> unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        const auto code = field.substr(i + 1, 2);
        if (code == "25")
            out += '%';
        else if (code == "09")
            out += '\t';
        else if (code == "0A")
            out += '\n';
        else if (code == "0D")
            out += '\r';
        else
            return std::nullopt;
        i += 2;
    }
    return out;
}

bool ends_with_suffix(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() && name.ends_with(suffix);
}

std::string random_id() {
    std::array<std::byte, 8> bytes{};
    fill_os_random(bytes);
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string id;
    for (std::byte b : bytes) {
        id += digits[static_cast<unsigned>(b) >> 4];
        id += digits[static_cast<unsigned>(b) & 15U];
    }
    return id;
}

// The whole of a regular file, never through a link, at most `limit` bytes.
std::optional<std::string> read_small_file(const fs::path& file, std::size_t limit) {
    const UniqueFd fd(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    struct stat info {};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string text;
    std::array<char, 4096> chunk{};
    while (text.size() <= limit) {
        const ssize_t n = read(fd.get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    if (text.size() > limit) return std::nullopt;
    return text;
}

// Removes `path` when it is a regular file (a link or anything else stays).
void remove_if_file(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(path.c_str());
}

}  // namespace

std::string record_text(const std::vector<RecordedDownload>& downloads) {
    std::string text;
    for (const auto& d : downloads)
        text +=
            escaped(d.uri) + '\t' + escaped(d.name) + '\t' + escaped(d.temporary.string()) + '\n';
    return text;
}

std::vector<RecordedDownload> parse_record(std::string_view text) {
    std::vector<RecordedDownload> downloads;
    while (!text.empty() && downloads.size() < max_recorded) {
        const auto end = text.find('\n');
        // A line without its end was cut short.
        if (end == std::string_view::npos) break;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const auto first = line.find('\t');
        const auto second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos || line.find('\t', second + 1) != line.npos) continue;
        auto uri = unescaped(line.substr(0, first));
        auto name = unescaped(line.substr(first + 1, second - first - 1));
        auto temporary = unescaped(line.substr(second + 1));
        if (!uri || !name || !temporary || !is_temporary_path(*temporary)) continue;
        downloads.push_back({std::move(*uri), std::move(*name), fs::path(*temporary)});
    }
    return downloads;
}

bool is_temporary_path(const fs::path& path) {
    if (!path.is_absolute() || path.lexically_normal() != path) return false;
    std::string name = path.filename().string();
    if (ends_with_suffix(name, ".wkdownload")) name.resize(name.size() - 11);
    if (!ends_with_suffix(name, ".part")) return false;
    name.resize(name.size() - 5);
    // ".XXXXXX" after a name of at least one byte.
    if (name.size() < 8 || name[name.size() - 7] != '.') return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

DownloadRecord::DownloadRecord(fs::path folder) : folder_(std::move(folder)), id_(random_id()) {
    if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return;
    struct stat info {};
    // Never a folder behind a link, nor one other users may write in.
    if (lstat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return;
    chmod(folder_.c_str(), 0700);

    const auto new_lock = folder_ / (id_ + std::string(new_lock_suffix));
    auto& lock = lock_.emplace(
        open(new_lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.get() < 0) {
        lock_.reset();
        return;
    }
    if (flock(lock.get(), LOCK_EX) != 0 ||
        rename(new_lock.c_str(), (folder_ / (id_ + std::string(lock_suffix))).c_str()) != 0) {
        unlink(new_lock.c_str());
        lock_.reset();
        return;
    }

    std::set<std::string> runs;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        for (std::string_view suffix : {lock_suffix, record_suffix})
            if (ends_with_suffix(name, suffix))
                runs.insert(name.substr(0, name.size() - suffix.size()));
    }
    runs.erase(id_);
    for (const auto& run : runs) {
        const auto run_lock = folder_ / (run + std::string(lock_suffix));
        // A run that still holds its lock is running; one whose lock is
        // missing or free ended. Its lock is held while its files go.
        const UniqueFd held(open(run_lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (held.get() >= 0 && flock(held.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (held.get() < 0 && errno != ENOENT) continue;
        const auto record = folder_ / (run + std::string(record_suffix));
        if (auto text = read_small_file(record, max_record_bytes)) {
            for (auto& download : parse_record(*text)) {
                remove_if_file(download.temporary);
                auto intermediate = download.temporary;
                intermediate += ".wkdownload";
                remove_if_file(intermediate);
                interrupted_.push_back(std::move(download));
            }
        }
        remove_if_file(record);
        remove_if_file(run_lock);
    }
    // Records a run was writing when it ended.
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        const auto infix = name.find(new_record_infix);
        if (infix != std::string::npos && !runs.empty() && runs.contains(name.substr(0, infix)))
            remove_if_file(entry.path());
    }
}

DownloadRecord::~DownloadRecord() {
    if (!lock_) return;
    unlink((folder_ / (id_ + std::string(record_suffix))).c_str());
    unlink((folder_ / (id_ + std::string(lock_suffix))).c_str());
}

void DownloadRecord::record(const std::vector<RecordedDownload>& running) {
    if (!lock_) return;
    const auto record = folder_ / (id_ + std::string(record_suffix));
    if (running.empty()) {
        unlink(record.c_str());
        return;
    }
    // A record that cannot be written (a full disk) leaves the one before:
    // the newest download's files then wait for the user to remove them.
    replace_file(record, record_text(running), 0600);
}

}  // namespace morvik::downloads
