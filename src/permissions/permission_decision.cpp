#include "permissions/permission_decision.hpp"

#include "i18n/translate.hpp"

namespace morvik::permissions {

Decision decide(Request request, bool has_origin, std::optional<Answer> remembered,
                bool asking) noexcept {
    if (request != Request::notifications || !has_origin) return Decision::refuse;
    // Looked at before `asking`, so a remembered answer is given even while the bar is up.
    if (remembered) return *remembered == Answer::allow ? Decision::grant : Decision::refuse;
    return asking ? Decision::wait : Decision::ask;
}

std::string notification_question(std::string_view site) {
    // TRANSLATORS: the notification bar's question; %s names the site
    // ("example.com", or "http://127.0.0.1:8080" with its scheme and port).
    return i18n::format(_("%s wants to show notifications"), {site});
}

std::string site_name(const Url& url) {
    std::string name;
    if (url.scheme() != "https") {
        name += url.scheme();
        name += "://";
    }
    name += url.host().value_or("");
    // Two appends, not ":" + text: GCC 12 at -O3 reports a false -Wrestrict
    // inside std::string's operator+ for that.
    if (auto port = url.port()) {
        name += ':';
        name += std::to_string(*port);
    }
    return name;
}

}  // namespace morvik::permissions
