#include "context/cookie_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/private_file.hpp"
#include "common/unique_fd.hpp"
#include "context/cookie_text.hpp"

namespace morvik::context {
namespace {

// `base` for the first try, "base-2", "base-3"... for the next.
std::filesystem::path numbered(std::filesystem::path base, int n) {
// GCC 12 at -O3 reports an overlapping memcpy inside std::string's operator+
// here (-Wrestrict in char_traits.h), a known false positive of that compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    if (n > 1) base += "-" + std::to_string(n);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    return base;
}

// A new file at the first free name of `base`, "base-2", "base-3"...
std::optional<std::filesystem::path> keep_copy(const std::filesystem::path& base,
                                               std::string_view contents) {
    for (int n = 1; n < 100; ++n) {
        const auto path = numbered(base, n);
        const auto error = create_file(path, contents);
        if (!error) return path;
        if (error != std::errc::file_exists) return std::nullopt;
    }
    return std::nullopt;
}

std::string stamped(std::string_view name, std::string_view mark, std::time_t when) {
    // damaged_copy_name's form, with another mark.
    std::string stamped_name = damaged_copy_name(std::string(name), when);
    stamped_name.replace(name.size() + 1, std::strlen("damaged"), mark);
    return stamped_name;
}

void sync_folder(const std::filesystem::path& folder) {
    const UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) fsync(fd.get());
}

// Renames `from` to the first free "<stamped>", "<stamped>-2"... in its folder.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& from,
                                                const std::string& stamped_name) {
    const auto folder = from.parent_path();
    for (int n = 1; n < 100; ++n) {
        const auto to = numbered(folder / stamped_name, n);
        // Never over an existing entry: link() fails on one, where rename()
        // would replace it.
        struct stat info {};
        if (lstat(to.c_str(), &info) == 0) continue;
        if (rename(from.c_str(), to.c_str()) != 0) return std::nullopt;
        sync_folder(folder);
        return to;
    }
    return std::nullopt;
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
    const auto contents = read_regular_file(file);
    if (!contents || sqlite_database(*contents)) return std::nullopt;
    const CookieText text = clean_cookie_text(*contents);
    if (!text.damaged) return std::nullopt;
    auto copy =
        keep_copy(file.parent_path() / damaged_copy_name(file.filename().string(), now), *contents);
    if (!copy) return std::nullopt;
    if (replace_file(file, text.clean)) return std::nullopt;
    return CookieRepair{std::move(*copy), text.cookies, text.dropped};
}

}  // namespace morvik::context

namespace morvik::context {

bool sqlite_database(std::string_view head) {
    static constexpr std::string_view magic("SQLite format 3\0", 16);
    return head.empty() || head.starts_with(magic);
}

std::vector<std::filesystem::path> move_cookie_links_aside(const std::filesystem::path& folder,
                                                           std::time_t now) {
    std::vector<std::filesystem::path> moved;
    for (const char* name : cookie_database_files) {
        const auto path = folder / name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) continue;
        if (auto to = move_aside(path, stamped(name, "link", now))) moved.push_back(*to);
    }
    return moved;
}

std::optional<TextCookieImport> take_text_cookie_file(const std::filesystem::path& folder,
                                                      std::time_t now) {
    const auto file = folder / "cookies";
    const auto pending = folder / pending_cookie_import;
    // An import that a crash cut short is taken up again; the cookies it
    // added already are added once more, unchanged.
    if (auto text = read_regular_file(pending))
        return TextCookieImport{pending, text_cookies(*text, now)};
    auto text = read_regular_file(file);
    if (!text || sqlite_database(*text)) return std::nullopt;
    // A rename, so that a crash leaves the text either here or there, whole.
    if (rename(file.c_str(), pending.c_str()) != 0) return std::nullopt;
    chmod(pending.c_str(), 0600);
    sync_folder(folder);
    return TextCookieImport{pending, text_cookies(*text, now)};
}

std::optional<std::filesystem::path> finish_text_cookie_import(const TextCookieImport& import,
                                                               std::time_t now) {
    return move_aside(import.pending, stamped("cookies", "text", now));
}

}  // namespace morvik::context
