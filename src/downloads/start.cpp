/*
 * Decides whether a download is saved, asked about or refused, from who started it and how its
 * page's downloads stand. NavigationTrail traces a download's address to its starter, decide_start
 * turns that into a Start, and after_start yields the page state the next decision needs. The last
 * two functions word the several-files question.
 */
#include "downloads/start.hpp"

#include "i18n/translate.hpp"

#include <algorithm>
#include <string>

namespace morvik::downloads {

void NavigationTrail::note(std::string uri, Starter starter, Clock::time_point now) {
    steps_.push_back({std::move(uri), starter, now});
    while (steps_.size() > length) {
        // When the 32 steps kept are all the user's or activated, a new page step is itself the
        // one erased.
        const auto pages_own = std::find_if(steps_.begin(), steps_.end(), [](const Step& step) {
            return step.starter == Starter::page;
        });
        steps_.erase(pages_own != steps_.end() ? pages_own : steps_.begin());
    }
}

std::optional<Starter> NavigationTrail::claim(std::string_view uri, Clock::time_point now) {
    std::erase_if(steps_, [&](const Step& step) { return now - step.at > max_age; });
    const auto newest = std::find_if(steps_.rbegin(), steps_.rend(),
                                     [&](const Step& step) { return step.uri == uri; });
    if (newest == steps_.rend()) return std::nullopt;
    const Starter starter = newest->starter;
    // A reverse iterator's base() is one element further on, so stepping first yields the matched
    // step itself.
    steps_.erase(std::next(newest).base());
    return starter;
}

Start decide_start(Starter starter, const PageDownloads& page, bool save_question_open) noexcept {
    using Answer = PageDownloads::Answer;
    if (starter == Starter::user) return Start::save;
    if (page.answer == Answer::blocked) return Start::refuse;
    // Tested before the switch, so a pending several-files question does not refuse the first
    // activated download.
    if (starter == Starter::activated_page && !page.saved) return Start::save;
    switch (page.answer) {
        case Answer::blocked:
        case Answer::asking:
            return Start::refuse;
        case Answer::none:
            return Start::ask_several;
        case Answer::allowed:
            if (starter == Starter::activated_page) return Start::save;
            return save_question_open ? Start::refuse : Start::ask;
    }
    return Start::refuse;
}

PageDownloads after_start(PageDownloads page, Starter starter, Start start) noexcept {
    // Without this mark, decide_start would save every activated download unasked.
    if (start == Start::save && starter != Starter::user) page.saved = true;
    if (start == Start::ask_several) page.answer = PageDownloads::Answer::asking;
    return page;
}

std::string site_name(const Url& page) {
    std::string site(page.host().value_or(""));
    if (page.scheme() != "https") site = std::string(page.scheme()) + "://" + site;
    if (page.port()) site += ":" + std::to_string(*page.port());
    return site;
}

std::string several_files_question(std::string_view site) {
    // TRANSLATORS: the question when a page starts more than one download;
    // %s names the site ("http://127.0.0.1:8080", "example.com").
    return i18n::format(_("%s wants to download several files"), {site});
}

}  // namespace morvik::downloads
