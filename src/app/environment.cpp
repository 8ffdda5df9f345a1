/*
 * Collects the process's arguments and AppImage variables into an Environment, which
 * appimage_warning() then holds against the place the executable runs from.
 */
#include "app/environment.hpp"

#include <cstdlib>
#include <fstream>

namespace morvik::app {
std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

Environment record_environment() {
    Environment environment;
    // main() takes no arguments; the kernel still has them.
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    // The kernel ends each argument with a zero byte, so splitting there keeps spaces and line
    // breaks inside an argument.
    for (std::string argument; std::getline(cmdline, argument, '\0');)
        environment.arguments.push_back(argument);
    environment.appimage = environment_variable("APPIMAGE");
    environment.appdir = environment_variable("APPDIR");
    return environment;
}

std::optional<Warning> appimage_warning(const Environment& environment,
                                        const std::filesystem::path& executable,
                                        const std::filesystem::path& temp_dir) {
    if (!environment.appimage && !environment.appdir) return std::nullopt;
    const auto relative =
        executable.lexically_normal().lexically_relative(temp_dir.lexically_normal());
    // The first name below the temporary folder decides: with /tmp, /tmp/.mount_ab/usr/bin/x gives
    // .mount_ab and passes, while /usr/bin/x gives "..". An empty result has no first name to
    // read.
    const bool mounted = !relative.empty() && *relative.begin() != ".." &&
                         relative.begin()->string().starts_with(".mount_");
    if (mounted) return std::nullopt;
    return Warning{
        "`APPDIR` or `APPIMAGE` environment variable found but this application was not "
        "detected as an AppImage; this might be a security issue."};
}

}  // namespace morvik::app
