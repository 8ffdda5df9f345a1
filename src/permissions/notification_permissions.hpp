#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "permissions/permission_decision.hpp"

namespace morvik::permissions {

// The file in the data folder that remembers, per origin, whether the user
// let it show notifications.
inline constexpr std::string_view notification_permissions_file = "notification-permissions";

// The file's text: one origin a line, after "allow " or "block ". Lines of
// any other form are skipped, so a damaged file costs only its damaged lines.
std::map<std::string, Answer, std::less<>> parse_notification_permissions(std::string_view text);
std::string format_notification_permissions(
    const std::map<std::string, Answer, std::less<>>& answers);

// Whether `origin` can be written as a line: "scheme://host[:port]" with no
// space or control character in it.
bool storable_origin(std::string_view origin) noexcept;

// The remembered answers, read once from `file` (a missing or unreadable file,
// or a link in its place, remembers nothing) and written back whenever one is
// added. The file is the user's alone (mode 0600), replaced whole so that a
// crash never leaves half a file. Windows of other Morvik processes share it:
// each write takes the lock file beside it ("<file>.lock"), reads the file
// again and changes only the answer given, so that no process loses
// another's.
class NotificationPermissions {
  public:
    explicit NotificationPermissions(std::filesystem::path file);

    std::optional<Answer> answer_for(std::string_view origin) const;
    std::vector<std::string> origins(Answer answer) const;

    // Remembers the answer and writes the file (nothing is written without
    // one). False when the origin cannot be stored or the file cannot be
    // written, with the reason in `why`; an answer that was storable then
    // holds for this run, and goes to the file with the next write that
    // succeeds.
    bool remember(std::string_view origin, Answer answer, std::string* why = nullptr);

  private:
    std::filesystem::path file_;
    std::map<std::string, Answer, std::less<>> answers_;
    // Answers of this run that the file does not hold yet.
    std::map<std::string, Answer, std::less<>> unsaved_;
};

}  // namespace morvik::permissions
