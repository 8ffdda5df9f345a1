#include "notices/notice_list.hpp"

#include <algorithm>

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

std::string row_text(const Notice& notice) {
    if (notice.count < 2) return notice.text;
    return notice.text + " (\u00d7" + std::to_string(notice.count) + ")";
}

std::string others_text(std::size_t others) {
    if (others == 1) return "1 more notice";
    return std::to_string(others) + " more notices";
}

}  // namespace morvik::notices
