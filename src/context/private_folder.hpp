#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace morvik::context {

// The mode an entry of a private folder is given: its group and other bits
// taken away, nothing else changed.
constexpr mode_t private_mode(mode_t mode) noexcept {
    return mode & static_cast<mode_t>(~077);
}

// The POSIX default ACL (the system.posix_acl_default attribute, in the
// kernel's little-endian form) that gives whatever is later created in a
// folder no group and no other access, whatever the umask of the process that
// creates it: the owner's entry allows all, the group's and others' nothing.
std::string owner_only_default_acl();

// Makes `folder` the user's alone and keeps it so. A missing folder is created
// 0700, its missing parents with the usual mode (0777 before the umask). An
// existing one, from an older version say, is tightened with all it holds:
// every entry loses its group and other bits, and symbolic links inside it are
// neither changed nor followed (one that names the folder itself is the user's
// choice and is followed). Every folder in it gets the default ACL above, so
// that the files WebKit's processes add later are the user's alone too; a
// folder that already has it, with a private mode, was walked whole before
// and is not walked again.
// Only failing to create the folder is an error; tightening is done as far as
// the file system allows (a file owned by someone else stays as it is, and a
// file system without ACLs keeps the umask's modes for new files, inside a
// folder no one else can enter).
std::error_code make_private_folder(const std::filesystem::path& folder);

}  // namespace morvik::context
