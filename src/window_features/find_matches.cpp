#include "window_features/find_matches.hpp"

#include "i18n/translate.hpp"

namespace morvik::window_features {

void FindMatches::searching() noexcept {
    phase_ = Phase::searching;
    count_ = current_ = 0;
}

void FindMatches::counted(unsigned count) noexcept {
    if (count == 0) return not_found();
    phase_ = Phase::counted;
    count_ = count;
    // The first search of a text shows its first match.
    if (current_ == 0 || current_ > count_) current_ = 1;
}

void FindMatches::not_found() noexcept {
    phase_ = Phase::not_found;
    count_ = current_ = 0;
}

void FindMatches::next() noexcept {
    if (phase_ != Phase::counted) return;
    current_ = current_ >= count_ ? 1 : current_ + 1;
}

void FindMatches::previous() noexcept {
    if (phase_ != Phase::counted) return;
    current_ = current_ <= 1 ? count_ : current_ - 1;
}

void FindMatches::clear() noexcept {
    phase_ = Phase::idle;
    count_ = current_ = 0;
}

std::string FindMatches::status() const {
    switch (phase_) {
        case Phase::counted:
            // TRANSLATORS: the find bar's count: the match shown, then how
            // many the page has ("2 of 5").
            return i18n::format(P_("%u of %u", "%u of %u", count_),
                                {std::to_string(current_), std::to_string(count_)});
        case Phase::not_found:
            // TRANSLATORS: the find bar's count when the page has no match.
            return _("not found");
        case Phase::idle:
        case Phase::searching:
            return "";
    }
    return "";
}

}  // namespace morvik::window_features
