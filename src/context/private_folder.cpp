#include "context/private_folder.hpp"
#include "common/unique_fd.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

namespace morvik::context {
namespace {

// Deeper than anything WebKit makes; a limit keeps the open descriptors bounded.
constexpr int deepest = 64;

void put_le16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put_le32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

constexpr const char* default_acl = "system.posix_acl_default";

// Tightens an open folder, then everything in it, folder by folder from the
// top, so that no one else can change an entry between its check and its
// change once its folder is closed to them. Each folder gets its default ACL
// once all it holds is done, so that the top folder's ACL says the whole walk
// was made.
void tighten(int folder, int depth) {
    struct stat info {};
    if (fstat(folder, &info) != 0) return;
    if (const mode_t mode = private_mode(info.st_mode & 07777); mode != (info.st_mode & 07777))
        fchmod(folder, mode);
    const std::string acl = owner_only_default_acl();
    struct AclLast {
        int folder;
        const std::string& acl;
        // Not every file system keeps ACLs; the folder's mode still shuts others out.
        ~AclLast() { fsetxattr(folder, default_acl, acl.data(), acl.size(), 0); }
    } last{folder, acl};
    if (depth >= deepest) return;

    const int listing = dup(folder);
    if (listing < 0) return;
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(listing));
    if (!dir) {
        close(listing);
        return;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat child {};
        if (fstatat(folder, entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(child.st_mode)) continue;
        if (S_ISDIR(child.st_mode)) {
            const UniqueFd inner(
                openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner.get() >= 0) tighten(inner.get(), depth + 1);
            continue;
        }
        const mode_t mode = private_mode(child.st_mode & 07777);
        if (mode == (child.st_mode & 07777)) continue;
        // Never through a symbolic link put in the entry's place meanwhile;
        // a file someone else owns is left as it is.
        if (fchmodat(folder, entry->d_name, mode, AT_SYMLINK_NOFOLLOW) != 0) continue;
    }
}

// Whether a folder was made private by a whole walk already: its mode lets
// no one else in and it has the default ACL, which every folder created in it
// since has inherited, so that all it holds since is private too.
bool already_private(int folder) {
    struct stat info {};
    if (fstat(folder, &info) != 0 || private_mode(info.st_mode) != info.st_mode) return false;
    const std::string acl = owner_only_default_acl();
    std::string found(acl.size() + 1, '\0');
    const ssize_t length = fgetxattr(folder, default_acl, found.data(), found.size());
    return length == static_cast<ssize_t>(acl.size()) && found.compare(0, acl.size(), acl) == 0;
}

}  // namespace

std::string owner_only_default_acl() {
    std::string acl;
    put_le32(acl, POSIX_ACL_XATTR_VERSION);
    const auto undefined = static_cast<std::uint32_t>(ACL_UNDEFINED_ID);
    for (const auto& [tag, permissions] :
         {std::pair{ACL_USER_OBJ, ACL_READ | ACL_WRITE | ACL_EXECUTE}, std::pair{ACL_GROUP_OBJ, 0},
          std::pair{ACL_OTHER, 0}}) {
        put_le16(acl, static_cast<unsigned>(tag));
        put_le16(acl, static_cast<unsigned>(permissions));
        put_le32(acl, undefined);
    }
    return acl;
}

std::error_code make_private_folder(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.has_parent_path()) {
        std::filesystem::create_directories(folder.parent_path(), error);
        if (error) return error;
    }
    if (mkdir(folder.c_str(), 0700) != 0) {
        const int code = errno;
        struct stat info {};
        if (code != EEXIST) return {code, std::generic_category()};
        if (stat(folder.c_str(), &info) != 0) return {errno, std::generic_category()};
        if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    }
    const UniqueFd top(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A walk at every start would cost about 2 ms per thousand files.
    if (top.get() >= 0 && !already_private(top.get())) tighten(top.get(), 0);
    return {};
}

}  // namespace morvik::context
