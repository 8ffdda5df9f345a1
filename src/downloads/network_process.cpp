/*
 * Passes each question to the shared process helpers, filling in WebKit's network process as the
 * program.
 */
#include "downloads/network_process.hpp"

#include "common/process_tree.hpp"

namespace morvik::downloads {
namespace {

constexpr std::string_view network_program = "WebKitNetworkProcess";

}  // namespace

std::optional<int> parent_in_stat(std::string_view stat) noexcept {
    // Without the morvik:: prefix the call would find this same function and recurse without end.
    return morvik::parent_in_stat(stat);
}

bool names_network_process(std::string_view cmdline) noexcept {
    return runs_program(cmdline, network_program);
}

std::vector<int> network_processes_under(int root, const std::filesystem::path& proc) {
    return processes_under(root, network_program, proc);
}

}  // namespace morvik::downloads
