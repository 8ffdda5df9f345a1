/*
 * Answers a page's request from the arguments alone, and words the question for the bar.
 */
#include "permissions/permission_decision.hpp"

namespace morvik::permissions {

Decision decide(Request request, bool has_origin, std::optional<Answer> remembered,
                bool asking) noexcept {
    if (request != Request::notifications || !has_origin) return Decision::refuse;
    // Looked at before `asking`, so a remembered answer is given even while the bar is up.
    if (remembered) return *remembered == Answer::allow ? Decision::grant : Decision::refuse;
    return asking ? Decision::wait : Decision::ask;
}

std::string notification_question(std::string_view host) {
    std::string question(host);
    question += " wants to show notifications";
    return question;
}

}  // namespace morvik::permissions
