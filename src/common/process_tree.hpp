#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace morvik {

// The parent's pid in the text of /proc/<pid>/stat; nullopt when the text is
// not one.
std::optional<int> parent_in_stat(std::string_view stat) noexcept;

// Whether /proc/<pid>/cmdline's text runs `program` (its file name).
bool runs_program(std::string_view cmdline, std::string_view program) noexcept;

// The processes running `program` among the descendants of `root`, as `proc`
// (the proc file system, or a folder laid out as it is) shows them.
std::vector<int> processes_under(int root, std::string_view program,
                                 const std::filesystem::path& proc = "/proc");

}  // namespace morvik
