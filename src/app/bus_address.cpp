#include "app/bus_address.hpp"

#include <cstring>
#include <vector>

namespace morvik::app {
namespace {

// The path by its names, as GLib's file names canonicalise it: repeated
// slashes are one, "." is dropped, ".." takes the name before it (none above
// the root), and exactly two leading slashes stay two, as POSIX allows.
std::string canonical_path(std::string_view path, std::string_view working_folder) {
    std::string whole;
    if (path.empty() || path.front() != '/') {
        whole.assign(working_folder);
        whole += '/';
    }
    whole += path;

    std::size_t leading = 0;
    while (leading < whole.size() && whole[leading] == '/') ++leading;
    const std::string root = leading == 2 ? "//" : "/";

    std::vector<std::string_view> names;
    std::string_view rest(whole);
    rest.remove_prefix(leading);
    while (!rest.empty()) {
        const auto end = rest.find('/');
        const auto name = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(name);
    }
    std::string out = root;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += '/';
        out += names[i];
    }
    return out;
}

// Control characters of a folder name shown as '?', so the warning stays one line.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace

std::optional<std::string> proxied_bus_folder(std::string_view address,
                                              std::string_view working_folder) {
    if (!address.starts_with("unix:")) return std::nullopt;
    const auto key = address.find("path=");
    if (key == std::string_view::npos) return std::nullopt;
    auto socket = address.substr(key + std::strlen("path="));
    socket = socket.substr(0, socket.find(','));

    const std::string path = canonical_path(socket, working_folder);
    const auto last = path.find_last_of('/');
    // The root folder itself has no parent.
    if (last + 1 == path.size()) return std::nullopt;
    const auto root = path.starts_with("//") ? std::size_t{2} : std::size_t{1};
    return path.substr(0, last < root ? root : last);
}

Expected<void> bus_folder_bindable(std::string_view variable, std::string_view folder,
                                   int lookup_error) {
    const std::string named = std::string(variable) + " names a socket in " + printable(folder);
    if (lookup_error != 0)
        return Unexpected{named + ", which cannot be reached: " + std::strerror(lookup_error)};
    if (folder == "/" || folder == "//")
        return Unexpected{named + ", the root folder, which WebKit's D-Bus proxy cannot be given"};
    return {};
}

}  // namespace morvik::app
