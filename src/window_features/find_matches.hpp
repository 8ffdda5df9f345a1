#pragma once

#include <string>

namespace morvik::window_features {

// What the find bar says about the text searched for. Pure: the shell feeds it
// the find controller's answers and the user's moves between matches.
// WebKit counts the matches but does not say which one it shows, so the shown
// one is followed here, wrapping around as the search does.
class FindMatches {
  public:
    // A new text is searched for; nothing is known of it yet.
    void searching() noexcept;
    // WebKit counted `count` matches of the text.
    void counted(unsigned count) noexcept;
    // WebKit found nothing.
    void not_found() noexcept;
    // The user went to the next or the previous match.
    void next() noexcept;
    void previous() noexcept;
    // The text was emptied or the bar closed.
    void clear() noexcept;

    unsigned count() const noexcept { return count_; }
    unsigned current() const noexcept { return current_; }
    bool failed() const noexcept { return phase_ == Phase::not_found; }

    // "2 of 5" once counted, "not found" when nothing matches, empty while
    // nothing is known.
    std::string status() const;

  private:
    enum class Phase { idle, searching, counted, not_found };
    Phase phase_ = Phase::idle;
    unsigned count_ = 0;
    unsigned current_ = 0;
};

}  // namespace morvik::window_features
