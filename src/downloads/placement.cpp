#include "downloads/placement.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "downloads/file_name.hpp"
#include "i18n/translate.hpp"

namespace morvik::downloads {
namespace {

std::string error_text(int code) {
    return std::strerror(code);
}

constexpr unsigned max_number = 9999;

// The process's file creation mask, read without changing it (umask() can
// only be read by setting it).
mode_t creation_mask() {
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    return 022;
}

// Anything but "no such file" counts as taken, so that a name that cannot be
// looked at is never written over.
bool name_in_use(const std::filesystem::path& path) noexcept {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Moves `from` to `to` unless `to` exists: 0, or the errno of the failure
// (EEXIST when the name is taken). File systems without an atomic
// no-replace rename get a hard link and an unlink, which fail the same way.
int move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
}

}  // namespace

Expected<Reservation> reserve(const std::filesystem::path& folder, std::string_view name,
                              const std::set<std::string>& reserved) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        // TRANSLATORS: why a download failed; %1$s is a folder, %2$s the
        // system's reason ("Permission denied").
        return Unexpected{i18n::format(_("the folder %1$s cannot be made: %2$s"),
                                       {folder.string(), error_text(error.value())})};
    auto free = first_free_name(
        name,
        [&](const std::string& candidate) {
            return reserved.contains(candidate) || name_in_use(folder / candidate);
        },
        max_number);
    // TRANSLATORS: why a download failed; %s is the file's name.
    if (!free) return Unexpected{i18n::format(_("no free name is left for %s"), {name})};

    const std::string pattern = (folder / temporary_name_template(*free)).string();
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fd = mkstemps(path.data(), static_cast<int>(std::strlen(".part")));
    if (fd < 0)
        return Unexpected{i18n::format(_("a file cannot be made in %1$s: %2$s"),
                                       {folder.string(), error_text(errno)})};
    // mkstemp makes the file private; a download gets the mode any new file
    // of the user's gets.
    fchmod(fd, 0666 & ~creation_mask());
    close(fd);
    return Reservation{folder / *free, std::filesystem::path(path.data())};
}

Expected<std::filesystem::path> place(const std::filesystem::path& temporary,
                                      const std::filesystem::path& final,
                                      const std::set<std::string>& reserved) {
    const auto folder = final.parent_path();
    const auto name = final.filename().string();
    for (unsigned number = 0; number <= max_number; ++number) {
        auto candidate = numbered_file_name(name, number);
        // The reservation's own name stays usable: it is this download's.
        if (number > 0 && reserved.contains(candidate)) continue;
        const int failure = move_without_replacing(temporary, folder / candidate);
        if (failure == 0) return folder / candidate;
        if (failure != EEXIST)
            return Unexpected{i18n::format(_("the file cannot be saved in %1$s: %2$s"),
                                           {folder.string(), error_text(failure)})};
    }
    return Unexpected{i18n::format(_("no free name is left for %s"), {name})};
}

std::filesystem::path webkit_intermediate(const std::filesystem::path& destination) {
    auto intermediate = destination;
    intermediate += ".wkdownload";
    return intermediate;
}

void discard(const std::filesystem::path& temporary) noexcept {
    if (!temporary.empty()) unlink(temporary.c_str());
}

}  // namespace morvik::downloads
