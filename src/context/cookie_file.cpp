#include "context/cookie_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "common/unique_fd.hpp"
#include "context/cookie_text.hpp"

namespace morvik::context {
namespace {

std::optional<std::string> read_regular(const std::filesystem::path& file) {
    const UniqueFd fd(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string contents;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return contents;
        contents.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return fsync(fd) == 0;
}

// A new file at the first free name of `base`, "base-2", "base-3"...
std::optional<std::filesystem::path> keep_copy(const std::filesystem::path& base,
                                               std::string_view contents) {
    for (int n = 1; n < 100; ++n) {
        auto path = base;
// GCC 12 at -O3 reports an overlapping memcpy inside std::string's operator+
// here (-Wrestrict in char_traits.h), a known false positive of that compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        if (n > 1) path += "-" + std::to_string(n);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        const UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        if (fchmod(fd.get(), 0600) != 0 || !write_all(fd.get(), contents)) {
            unlink(path.c_str());
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

// Puts `contents` in place of `file` at once: written to a temporary file
// next to it, then renamed over it.
bool replace(const std::filesystem::path& file, std::string_view contents) {
    std::string temporary = file.string() + ".mending-XXXXXX";
    const UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) return false;
    if (fchmod(fd.get(), 0600) != 0 || !write_all(fd.get(), contents) ||
        rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const UniqueFd folder(open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        folder.get() >= 0)
        fsync(folder.get());
    return true;
}

}  // namespace

std::string damaged_copy_name(const std::string& name, std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    std::array<char, 32> stamp{};
    const auto length = std::strftime(stamp.data(), stamp.size(), "%Y%m%dT%H%M%SZ", &utc);
    return name + ".damaged-" + std::string(stamp.data(), length);
}

std::optional<CookieRepair> mend_cookie_file(const std::filesystem::path& file, std::time_t now) {
    const auto contents = read_regular(file);
    if (!contents) return std::nullopt;
    const CookieText text = clean_cookie_text(*contents);
    if (!text.damaged) return std::nullopt;
    auto copy =
        keep_copy(file.parent_path() / damaged_copy_name(file.filename().string(), now), *contents);
    if (!copy) return std::nullopt;
    if (!replace(file, text.clean)) return std::nullopt;
    return CookieRepair{std::move(*copy), text.cookies, text.dropped};
}

}  // namespace morvik::context
