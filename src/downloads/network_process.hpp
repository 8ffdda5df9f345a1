#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace morvik::downloads {

// WebKit moves every download's bytes in its network process. When that
// process ends, WebKit relaunches one for what comes next but tells the
// download neither that it failed nor that it finished, and calling into
// the download then crashes. Morvik watches the process itself.

// The parent's pid in the text of /proc/<pid>/stat; nullopt when the text is
// not one.
std::optional<int> parent_in_stat(std::string_view stat) noexcept;

// Whether /proc/<pid>/cmdline's text names WebKit's network process.
bool names_network_process(std::string_view cmdline) noexcept;

// The network processes among the descendants of `root`, as `proc` (the
// proc file system, or a folder laid out as it is) shows them.
std::vector<int> network_processes_under(int root, const std::filesystem::path& proc = "/proc");

}  // namespace morvik::downloads
