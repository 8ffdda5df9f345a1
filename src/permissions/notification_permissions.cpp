/*
 * Keeps the user's answers in a map that is filled from a text file on construction and written
 * back whole after each new answer. Both ways into the map, parsing and remember, pass through
 * storable_origin, because the formatter writes origins as they are and relies on them fitting on
 * one line.
 */
#include "permissions/notification_permissions.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace morvik::permissions {
namespace {

constexpr std::string_view allow_word = "allow ";
constexpr std::string_view block_word = "block ";
// The parser cuts allow_word.size() characters off a line whichever word it starts with, so both
// words must have the same length.
static_assert(allow_word.size() == block_word.size());

// One write may take only part of the text, so the rest is offered again until nothing is left; a
// call interrupted by a signal is repeated.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes `text` to a new file beside `file`, readable by the user alone, and
// puts it in the file's place.
bool replace_file(const std::filesystem::path& file, std::string_view text) {
    // A name in the same folder keeps both files on one file system, which rename needs to swap
    // them in one step.
    std::filesystem::path temporary = file;
    temporary += ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // An earlier file of that name may have had wider bits.
    bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, text) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

bool storable_origin(std::string_view origin) noexcept {
    const auto separator = origin.find("://");
    if (separator == std::string_view::npos || separator == 0 || separator + 3 >= origin.size())
        return false;
    // The cast keeps bytes above 0x7f from turning negative and passing for control characters. A
    // newline let through here would split the entry into two lines.
    for (const char c : origin)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

std::map<std::string, Answer, std::less<>> parse_notification_permissions(std::string_view text) {
    std::map<std::string, Answer, std::less<>> answers;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and taking the whole rest ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::optional<Answer> answer;
        if (line.starts_with(allow_word)) answer = Answer::allow;
        if (line.starts_with(block_word)) answer = Answer::block;
        if (!answer) continue;
        line.remove_prefix(allow_word.size());
        // When an origin appears twice, the later line wins.
        if (storable_origin(line)) answers.insert_or_assign(std::string(line), *answer);
    }
    return answers;
}

std::string format_notification_permissions(
    const std::map<std::string, Answer, std::less<>>& answers) {
    std::string text;
    for (const auto& [origin, answer] : answers) {
        text += answer == Answer::allow ? allow_word : block_word;
        text += origin;
        text += '\n';
    }
    return text;
}

NotificationPermissions::NotificationPermissions(std::filesystem::path file)
    : file_(std::move(file)) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    answers_ = parse_notification_permissions(text.str());
}

std::optional<Answer> NotificationPermissions::answer_for(std::string_view origin) const {
    const auto it = answers_.find(origin);
    if (it == answers_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> NotificationPermissions::origins(Answer answer) const {
    std::vector<std::string> found;
    for (const auto& [origin, remembered] : answers_)
        if (remembered == answer) found.push_back(origin);
    return found;
}

bool NotificationPermissions::remember(std::string_view origin, Answer answer) {
    if (!storable_origin(origin)) return false;
    // The map changes before the file does, so a failed write still leaves the answer in force for
    // this run.
    answers_.insert_or_assign(std::string(origin), answer);
    return replace_file(file_, format_notification_permissions(answers_));
}

}  // namespace morvik::permissions
