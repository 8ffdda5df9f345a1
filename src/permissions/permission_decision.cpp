#include "permissions/permission_decision.hpp"

#include "i18n/translate.hpp"

namespace morvik::permissions {

Decision decide(Request request, bool has_origin, std::optional<Answer> remembered,
                bool asking) noexcept {
    if (request != Request::notifications || !has_origin) return Decision::refuse;
    if (remembered) return *remembered == Answer::allow ? Decision::grant : Decision::refuse;
    return asking ? Decision::wait : Decision::ask;
}

std::string notification_question(std::string_view host) {
    // TRANSLATORS: the notification bar's question; %s names the site
    // ("https://example.com").
    return i18n::format(_("%s wants to show notifications"), {host});
}

}  // namespace morvik::permissions
