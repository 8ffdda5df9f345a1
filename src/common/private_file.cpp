#include "common/private_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <span>

#include "common/os_random.hpp"
#include "common/unique_fd.hpp"

namespace morvik {
namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

std::error_code write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return last_error();
        if (put == 0) return std::make_error_code(std::errc::no_space_on_device);
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return {};
}

// Writes, sets the mode (an umask may have narrowed it, never widened it),
// flushes and closes; the close can report a late write error.
std::error_code fill(UniqueFd& fd, std::string_view contents, mode_t mode) {
    if (::fchmod(fd.get(), mode) != 0) return last_error();
    if (auto error = write_all(fd.get(), contents)) return error;
    if (::fsync(fd.get()) != 0) return last_error();
    const int raw = fd.get();
    fd.release();
    if (::close(raw) != 0 && errno != EINTR) return last_error();
    return {};
}

constexpr int create_flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

std::string random_suffix() {
    static constexpr std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::array<std::byte, 8> bytes{};
    fill_os_random(bytes);
    std::string suffix;
    for (const auto byte : bytes)
        suffix += letters[static_cast<unsigned char>(byte) % letters.size()];
    return suffix;
}

void sync_folder_of(const std::filesystem::path& file) {
    const auto parent = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const UniqueFd folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

}  // namespace

std::error_code replace_file(const std::filesystem::path& file, std::string_view contents,
                             mode_t mode) {
    std::filesystem::path temporary;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temporary = file;
        temporary += ".tmp-" + random_suffix();
        fd = UniqueFd(::open(temporary.c_str(), create_flags, mode));
        if (fd.get() < 0 && errno != EEXIST) return last_error();
    }
    if (fd.get() < 0) return std::make_error_code(std::errc::file_exists);
    auto error = fill(fd, contents, mode);
    // rename() replaces a link at `file` itself and never follows it.
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = last_error();
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    sync_folder_of(file);
    return {};
}

std::error_code create_file(const std::filesystem::path& file, std::string_view contents,
                            mode_t mode) {
    UniqueFd fd(::open(file.c_str(), create_flags, mode));
    if (fd.get() < 0) return last_error();
    if (auto error = fill(fd, contents, mode)) {
        ::unlink(file.c_str());
        return error;
    }
    sync_folder_of(file);
    return {};
}

std::optional<std::string> read_regular_file(const std::filesystem::path& file,
                                             std::error_code* error) {
    auto fail = [&](std::error_code why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    // O_NONBLOCK: a FIFO planted in the file's place must not hang the read.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return fail(last_error());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return fail(last_error());
    if (!S_ISREG(info.st_mode)) return fail(std::make_error_code(std::errc::invalid_argument));
    std::string contents;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(last_error());
        if (got == 0) break;
        contents.append(buffer.data(), static_cast<std::size_t>(got));
    }
    if (error) error->clear();
    return contents;
}

FileLock::FileLock(const std::filesystem::path& file) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0 || errno != ELOOP) break;
        // A link where the lock file goes: the lock file takes its place.
        ::unlink(file.c_str());
    }
    if (fd_ < 0) {
        error_ = last_error();
        return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error_ = last_error();
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

FileLock::~FileLock() {
    // Closing the file lets the lock go.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace morvik
