/*
 * Keeps the user's answers in a map that answer_for() and origins() read without touching the
 * disk. The constructor fills the map from the file, and remember() changes the map first and then
 * the file. An answer whose write fails waits in unsaved_ for the next remember() call.
 */
#include "permissions/notification_permissions.hpp"

#include "common/private_file.hpp"

namespace morvik::permissions {
namespace {

constexpr std::string_view allow_word = "allow ";
constexpr std::string_view block_word = "block ";
// The parser strips either word by the length of allow_word, so the two must be equally long.
static_assert(allow_word.size() == block_word.size());

}  // namespace

bool storable_origin(std::string_view origin) noexcept {
    const auto separator = origin.find("://");
    if (separator == std::string_view::npos || separator == 0 || separator + 3 >= origin.size())
        return false;
    // A newline inside an origin would split its entry into two lines when the file is read back.
    for (const char c : origin)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

std::map<std::string, Answer, std::less<>> parse_notification_permissions(std::string_view text) {
    std::map<std::string, Answer, std::less<>> answers;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::optional<Answer> answer;
        if (line.starts_with(allow_word)) answer = Answer::allow;
        if (line.starts_with(block_word)) answer = Answer::block;
        if (!answer) continue;
        line.remove_prefix(allow_word.size());
        // When an origin stands on several lines, the last one wins.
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
    if (file_.empty()) return;
    if (const auto text = read_regular_file(file_))
        answers_ = parse_notification_permissions(*text);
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

bool NotificationPermissions::remember(std::string_view origin, Answer answer, std::string* why) {
    if (!storable_origin(origin)) {
        // Unreachable from a page's origin, which never holds such a byte.
        if (why) *why = std::make_error_code(std::errc::invalid_argument).message();
        return false;
    }
    // Set before any file work, so the answer holds for this run even when the lock or the write
    // fails.
    answers_.insert_or_assign(std::string(origin), answer);
    if (file_.empty()) return true;
    unsaved_.insert_or_assign(std::string(origin), answer);
    auto lock_file = file_;
    lock_file += ".lock";
    // Held until the function returns, so that no other process holding the lock can write between
    // the read and the replacement below.
    const FileLock lock(lock_file);
    std::error_code error = lock.error();
    if (!error) {
        // What other processes wrote since, with this run's answers over it.
        auto merged = parse_notification_permissions(read_regular_file(file_).value_or(""));
        // Includes answers left from earlier failed writes; if the file says allow and unsaved_
        // says block, block is written.
        for (const auto& [unsaved_origin, unsaved_answer] : unsaved_)
            merged.insert_or_assign(unsaved_origin, unsaved_answer);
        error = replace_file(file_, format_notification_permissions(merged));
        if (!error) {
            // Only a finished write gets here. Taking the merged map also brings in what other
            // processes stored, which this object does not see before then.
            answers_ = std::move(merged);
            unsaved_.clear();
            return true;
        }
    }
    if (why) *why = error.message();
    return false;
}

}  // namespace morvik::permissions
