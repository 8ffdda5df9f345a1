#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::app {

// What the shell records of its surroundings when it builds the application.
// Only path resolution would read it, and nothing in this program resolves
// paths, so none of it changes what the program does.
struct Environment {
    std::vector<std::string> arguments;
    std::optional<std::string> appimage;  // $APPIMAGE
    std::optional<std::string> appdir;    // $APPDIR
};

// The value of the process's environment variable `name`; nothing when it is
// unset.
std::optional<std::string> environment_variable(const char* name);

// Reads the process's arguments and the two AppImage variables.
Environment record_environment();

// A line for the diagnostic log: start-up goes on after it, so it is a
// diagnostic that may be there, not a failure.
struct Warning {
    std::string text;
};

// The warning for AppImage variables found while the executable does not run
// from an AppImage mount (a folder named .mount_* in the temporary directory),
// where they could redirect path resolution; nullopt when there is none.
std::optional<Warning> appimage_warning(const Environment& environment,
                                        const std::filesystem::path& executable,
                                        const std::filesystem::path& temp_dir);

}  // namespace morvik::app
