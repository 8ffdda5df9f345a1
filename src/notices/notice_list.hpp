#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::notices {

// One notice row: its text and how many times it came.
struct Notice {
    std::string text;
    std::size_t count = 1;
};

// The notices a window shows, newest last. The page can raise notices by
// the hundred, so the same text folds into one row with a count, at most
// `most_shown` rows show, and the older rows beyond them only add to a
// count of their own: the rows never grow past a few, whatever comes.
class NoticeList {
  public:
    explicit NoticeList(std::size_t most_shown) : most_shown_(most_shown) {}

    // A notice came: it counts on the shown row with its text, or is a new
    // row, which may push the oldest into the count of the others.
    void add(std::string_view text);
    // The user dismissed the shown row `index`; out of range does nothing.
    void dismiss(std::size_t index);
    // What a notice said is no longer true: its row goes, whatever its count.
    void withdraw(std::string_view text);
    // The user dismissed the count of the others.
    void dismiss_others() noexcept { others_ = 0; }

    const std::vector<Notice>& shown() const noexcept { return shown_; }
    // How many notices came that no row shows.
    std::size_t others() const noexcept { return others_; }

  private:
    std::size_t most_shown_;
    std::vector<Notice> shown_;
    std::size_t others_ = 0;
};

// A row's text: the notice's, with its count once it came more than once.
std::string row_text(const Notice& notice);

// The row that counts the notices no row shows: "1 more notice",
// "<n> more notices".
std::string others_text(std::size_t others);

}  // namespace morvik::notices
