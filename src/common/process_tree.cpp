#include "common/process_tree.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <system_error>

namespace morvik {
namespace {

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

bool runs_program(std::string_view cmdline, std::string_view program) noexcept {
    const std::string_view first = cmdline.substr(0, cmdline.find('\0'));
    const auto slash = first.rfind('/');
    return first.substr(slash == std::string_view::npos ? 0 : slash + 1) == program;
}

namespace {

// The children of `pid` as its threads' "children" files list them, or
// nullopt when the kernel keeps no such files.
std::optional<std::vector<int>> listed_children(const std::filesystem::path& proc, int pid) {
    std::error_code error;
    std::filesystem::directory_iterator tasks(proc / std::to_string(pid) / "task", error);
    if (error) return std::nullopt;
    std::vector<int> children;
    bool listed = false;
    for (const auto& task : tasks) {
        std::ifstream in(task.path() / "children");
        if (!in) continue;
        listed = true;
        std::string word;
        while (in >> word)
            if (auto child = number(word)) children.push_back(*child);
    }
    if (!listed) return std::nullopt;
    return children;
}

// Every process's parent, from the whole process table.
std::multimap<int, int> all_children(const std::filesystem::path& proc) {
    std::multimap<int, int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(proc, error)) {
        const auto pid = number(entry.path().filename().native());
        if (!pid) continue;
        if (const auto parent = parent_in_stat(head_of(entry.path() / "stat")))
            children.emplace(*parent, *pid);
    }
    return children;
}

}  // namespace

std::vector<int> processes_under(int root, std::string_view program,
                                 const std::filesystem::path& proc) {
    // The kernel's lists of each process's children cost a few reads; the
    // whole table, read when it keeps none, costs one a process.
    std::optional<std::multimap<int, int>> table;
    const auto children_of = [&](int pid) {
        if (!table) {
            if (auto listed = listed_children(proc, pid)) return std::move(*listed);
            table = all_children(proc);
        }
        std::vector<int> found;
        auto [begin, end] = table->equal_range(pid);
        for (auto it = begin; it != end; ++it) found.push_back(it->second);
        return found;
    };
    std::vector<int> found;
    std::vector<int> todo{root};
    // A pid is looked at once, whatever loops a changing table shows.
    std::set<int> seen;
    while (!todo.empty()) {
        const int pid = todo.back();
        todo.pop_back();
        if (!seen.insert(pid).second) continue;
        if (pid != root && runs_program(head_of(proc / std::to_string(pid) / "cmdline"), program))
            found.push_back(pid);
        for (int child : children_of(pid)) todo.push_back(child);
    }
    return found;
}

}  // namespace morvik
