#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "common/url.hpp"

namespace morvik::downloads {

// Who started a navigation, and so the download it may turn into.
enum class Starter {
    page,  // the page alone: a timer, a load, a click it made itself
    // The page, with an activation of the user's. In the trail: under a
    // gesture of the user's, whose activation a download still has to take.
    activated_page,
    user,  // Morvik for the user: a menu item, a button of Morvik's
};

// The navigations a web view made lately, each with who started it, so that
// a download can be traced to the navigation that turned into it (a link
// with a download attribute, a response WebKit cannot show).
class NavigationTrail {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t length = 32;
    static constexpr std::chrono::minutes max_age{5};

    // Past `length` steps the oldest the page made alone goes first, so that
    // a flood of the page's own cannot push out the one the user asked for.
    void note(std::string uri, Starter starter, Clock::time_point now);

    // Who started the newest navigation to `uri` that is not older than
    // max_age, which no download has claimed yet; that navigation is then
    // claimed. Nullopt when there is none.
    std::optional<Starter> claim(std::string_view uri, Clock::time_point now);

  private:
    struct Step {
        std::string uri;
        Starter starter;
        Clock::time_point at;
    };
    std::deque<Step> steps_;
};

// Where one page's downloads stand in its life, from its commit to the next.
struct PageDownloads {
    // The several-files question: not asked, asked and not answered yet,
    // or answered.
    enum class Answer { none, asking, allowed, blocked } answer = Answer::none;
    // A download the page started has been saved without a question.
    bool saved = false;
};

enum class Start {
    save,         // saved without a question
    ask_several,  // held while the page's several-files question is asked
    ask,          // held while its own Save question is asked
    refuse,       // dropped without a word
};

// One activation starts at most one download without a question: in a
// page's life, the first download that the user's activation started saves,
// even while the question below is asked for another. Any other (a second
// one, or one without an activation) asks once whether the page may
// download several files; while that is asked and once it is blocked, the
// page's downloads are refused. Once allowed, a download with an activation
// saves, and one without asks its own Save question, one at a time. What the
// user asked Morvik for saves.
Start decide_start(Starter starter, const PageDownloads& page, bool save_question_open) noexcept;

// What the page's downloads stand at once `start` went ahead for one that
// `starter` started.
PageDownloads after_start(PageDownloads page, Starter starter, Start start) noexcept;

// The site as the several-files question names it: the host, with the
// scheme when it is not https and the port when it is not the scheme's own.
std::string site_name(const Url& page);

// "<site> wants to download several files".
std::string several_files_question(std::string_view site);

}  // namespace morvik::downloads
