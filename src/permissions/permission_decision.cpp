#include "permissions/permission_decision.hpp"

namespace morvik::permissions {

Decision decide(Request request, bool has_origin, std::optional<Answer> remembered,
                bool asking) noexcept {
    if (request != Request::notifications || !has_origin) return Decision::refuse;
    if (remembered) return *remembered == Answer::allow ? Decision::grant : Decision::refuse;
    return asking ? Decision::wait : Decision::ask;
}

std::string notification_question(std::string_view site) {
    std::string question(site);
    question += " wants to show notifications";
    return question;
}

std::string site_name(const Url& url) {
    std::string name;
    if (url.scheme() != "https") {
        name += url.scheme();
        name += "://";
    }
    name += url.host().value_or("");
    if (auto port = url.port()) name += ":" + std::to_string(*port);
    return name;
}

}  // namespace morvik::permissions
