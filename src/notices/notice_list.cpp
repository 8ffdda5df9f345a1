#include "notices/notice_list.hpp"

#include <algorithm>

#include "i18n/translate.hpp"

namespace morvik::notices {

void NoticeList::add(std::string_view text) {
    auto same = std::find_if(shown_.begin(), shown_.end(),
                             [&](const Notice& notice) { return notice.text == text; });
    if (same != shown_.end()) {
        ++same->count;
        return;
    }
    if (most_shown_ == 0) {
        ++others_;
        return;
    }
    if (shown_.size() == most_shown_) {
        others_ += shown_.front().count;
        shown_.erase(shown_.begin());
    }
    shown_.push_back({std::string(text), 1});
}

void NoticeList::dismiss(std::size_t index) {
    if (index < shown_.size()) shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(index));
}

void NoticeList::withdraw(std::string_view text) {
    std::erase_if(shown_, [&](const Notice& notice) { return notice.text == text; });
}

std::string row_text(const Notice& notice) {
    if (notice.count < 2) return notice.text;
    // TRANSLATORS: a notice that came more than once: its text (%s), then
    // how many times it came (%u).
    return i18n::format(_("%s (×%u)"), {notice.text, std::to_string(notice.count)});
}

std::string others_text(std::size_t others) {
    // TRANSLATORS: the row under the notices shown, counting those that
    // no row shows.
    return i18n::format(P_("%u more notice", "%u more notices", others), {std::to_string(others)});
}

}  // namespace morvik::notices
