#include "downloads/network_process.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace morvik::downloads {
namespace {

constexpr std::string_view network_program = "WebKitNetworkProcess";
// Enough of a stat line or a command line to find what is looked for.
constexpr std::size_t read_limit = 4096;

std::string head_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text(read_limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::optional<int> number(std::string_view text) noexcept {
    int value = 0;
    const auto* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || value <= 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> parent_in_stat(std::string_view stat) noexcept {
    // "pid (comm) state ppid ...": the command name may hold spaces and
    // parentheses, so the fields start after its last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = stat.substr(close + 1);
    for (int field = 0; field < 2; ++field) {
        const auto start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(start);
        if (field == 1) break;
        const auto end = rest.find(' ');
        if (end == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(end);
    }
    return number(rest.substr(0, rest.find(' ')));
}

bool names_network_process(std::string_view cmdline) noexcept {
    const std::string_view program = cmdline.substr(0, cmdline.find('\0'));
    const auto slash = program.rfind('/');
    return program.substr(slash == std::string_view::npos ? 0 : slash + 1) == network_program;
}

std::vector<int> network_processes_under(int root, const std::filesystem::path& proc) {
    std::multimap<int, int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(proc, error)) {
        const auto pid = number(entry.path().filename().native());
        if (!pid) continue;
        if (const auto parent = parent_in_stat(head_of(entry.path() / "stat")))
            children.emplace(*parent, *pid);
    }
    std::vector<int> found;
    std::vector<int> todo{root};
    // A pid is looked at once, whatever loops a changing table shows.
    std::map<int, bool> seen;
    while (!todo.empty()) {
        const int pid = todo.back();
        todo.pop_back();
        if (!seen.emplace(pid, true).second) continue;
        if (pid != root && names_network_process(head_of(proc / std::to_string(pid) / "cmdline")))
            found.push_back(pid);
        auto [begin, end] = children.equal_range(pid);
        for (auto it = begin; it != end; ++it) todo.push_back(it->second);
    }
    return found;
}

}  // namespace morvik::downloads
