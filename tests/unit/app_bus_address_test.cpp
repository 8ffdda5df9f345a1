/*
 * Checks how a D-Bus address is turned into the folder its socket lies in, and how a folder that
 * can't be handed to the sandbox is reported. The first function works on text alone, so the paths
 * in its rows need not exist. The second takes an error number from its caller, which lets the
 * rows produce each message without touching the disk.
 */
#include "app/bus_address.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>

namespace morvik::app {
namespace {

struct FolderCase {
    const char* name;
    std::string address;
    // Without a value when the address gives no folder, as for abstract sockets and TCP.
    std::optional<std::string> folder;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class ProxiedBusFolder : public testing::TestWithParam<FolderCase> {};

// The second argument is the working folder, against which a relative path is resolved.
TEST_P(ProxiedBusFolder, IsTheSocketsParentAsWebKitReadsTheAddress) {
    EXPECT_EQ(proxied_bus_folder(GetParam().address, "/home/u"), GetParam().folder)
        << GetParam().address;
}

// The path is made absolute and tidied before its last part is cut off. "/a/./b/../c//bus/"
// becomes "/a/c/bus" and gives "/a/c"; an empty path becomes "/home/u" and gives "/home". The root
// has no parent, so "/" gives nothing. In the list of two, all text up to the end counts as one
// path, because only a comma ends it, and just the final "b" is dropped. Percent escapes are not
// decoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxiedBusFolder,
    testing::Values(
        FolderCase{"login_bus", "unix:path=/run/user/1000/bus", "/run/user/1000"},
        FolderCase{"with_guid", "unix:path=/run/user/1000/bus,guid=0123abcd", "/run/user/1000"},
        FolderCase{"stale_login", "unix:path=/run/user/1000/gone/bus", "/run/user/1000/gone"},
        FolderCase{"abstract", "unix:abstract=/tmp/dbus-XYZ,guid=01", std::nullopt},
        FolderCase{"tcp", "tcp:host=127.0.0.1,port=1", std::nullopt},
        FolderCase{"no_colon", "nonsense", std::nullopt}, FolderCase{"empty", "", std::nullopt},
        FolderCase{"prefix_in_capitals", "UNIX:path=/gone/bus", std::nullopt},
        FolderCase{"listening_dir", "unix:dir=/gone", std::nullopt},
        FolderCase{"socket_in_root", "unix:path=/bus", "/"},
        FolderCase{"socket_is_root", "unix:path=/", std::nullopt},
        FolderCase{"relative", "unix:path=relative/bus", "/home/u/relative"},
        FolderCase{"empty_path", "unix:path=", "/home"},
        FolderCase{"dots_and_slashes", "unix:path=/a/./b/../c//bus/", "/a/c"},
        FolderCase{"above_root", "unix:path=/../../bus", "/"},
        FolderCase{"two_leading_slashes_stay", "unix:path=//srv/bus", "//srv"},
        FolderCase{"three_leading_slashes_are_one", "unix:path=///srv/bus", "/srv"},
        // WebKit looks for the key anywhere and stops only at a comma: the
        // second address of a list, or a key after another one, is read too.
        FolderCase{"path_after_abstract", "unix:abstract=x,path=/gone/bus", "/gone"},
        FolderCase{"list_of_two", "unix:path=/tmp/x;unix:path=/gone/b", "/tmp/x;unix:path=/gone"},
        FolderCase{"escapes_kept", "unix:path=/tmp/a%20b/bus", "/tmp/a%20b"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct ProblemCase {
    const char* name;
    std::string folder;
    // An errno value, with 0 for a folder that could be reached.
    int error;
    std::optional<std::string> problem;
};

void PrintTo(const ProblemCase& c, std::ostream* out) {
    *out << c.name;
}

class BusFolderBindable : public testing::TestWithParam<ProblemCase> {};

// The message is compared whole, so it must name the variable, the folder and the cause in this
// exact wording.
TEST_P(BusFolderBindable, NamesTheVariableAndTheFolder) {
    const auto& c = GetParam();
    const auto bindable = bus_folder_bindable("DBUS_SESSION_BUS_ADDRESS", c.folder, c.error);
    if (!c.problem) {
        EXPECT_TRUE(bindable) << bindable.error();
    } else {
        // Asserted, since reading the error of a result that holds none is not allowed.
        ASSERT_FALSE(bindable);
        EXPECT_EQ(bindable.error(), *c.problem);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusFolderBindable,
    testing::Values(
        ProblemCase{"there", "/run/user/1000", 0, std::nullopt},
        ProblemCase{"missing", "/run/user/1000/gone", ENOENT,
                    "DBUS_SESSION_BUS_ADDRESS names a socket in /run/user/1000/gone, which "
                    "cannot be reached: No such file or directory"},
        ProblemCase{"not_allowed", "/run/user/1001", EACCES,
                    "DBUS_SESSION_BUS_ADDRESS names a socket in /run/user/1001, which cannot be "
                    "reached: Permission denied"},
        ProblemCase{"under_a_file", "/etc/passwd/x", ENOTDIR,
                    "DBUS_SESSION_BUS_ADDRESS names a socket in /etc/passwd/x, which cannot be "
                    "reached: Not a directory"},
        ProblemCase{"root", "/", 0,
                    "DBUS_SESSION_BUS_ADDRESS names a socket in /, the root folder, which "
                    "WebKit's D-Bus proxy cannot be given"},
        ProblemCase{"control_characters", "/gone\n\tx", ENOENT,
                    "DBUS_SESSION_BUS_ADDRESS names a socket in /gone??x, which cannot be "
                    "reached: No such file or directory"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace morvik::app
