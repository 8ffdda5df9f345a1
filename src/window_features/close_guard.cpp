/*
 * Decides, as a state machine, what happens between a request to close a window and its closing.
 * Each event method checks the current phase, moves to the next one and returns the steps for the
 * caller to carry out; an event that does not fit the phase returns empty steps. The leaving phase
 * is final, so no later event asks for a second close.
 */
#include "window_features/close_guard.hpp"

#include "i18n/translate.hpp"

namespace morvik::window_features {

std::string leave_question(std::string_view window_title) {
    if (window_title.empty()) return _("Leave the app?");
    // TRANSLATORS: the leave prompt's question; %s is the window's title.
    return i18n::format(_("Leave %s?"), {window_title});
}

const char* leave_detail() {
    return _("Changes you made may not be saved.");
}

const char* leave_button() {
    return _("Leave");
}

const char* stay_button() {
    return _("Stay");
}

const char* download_running_question() {
    return _("A download is still running");
}

const char* cancel_download_button() {
    return _("Cancel download and close");
}

CloseSteps CloseGuard::close_requested(bool has_page, bool download_running) {
    switch (phase_) {
        case Phase::open:
            // Downloads come before the page check, so a running one raises the question even when
            // the page is gone.
            if (download_running) {
                phase_ = Phase::downloads;
                return {.show_download_question = true};
            }
            if (!has_page) {
                phase_ = Phase::leaving;
                return {.close_window = true};
            }
            phase_ = Phase::asking;
            return {.start_timer = true, .ask_page = true};
        case Phase::downloads:
            return {.present_download_question = true};
        case Phase::prompting:
            return {.present_prompt = true};
        // A repeated request while the page is being asked does not restart the wait, so its
        // deadline stands.
        case Phase::asking:
        case Phase::leaving:
            return {};
    }
    return {};
}

CloseSteps CloseGuard::user_keeps_downloads() {
    if (phase_ != Phase::downloads) return {};
    phase_ = Phase::open;
    return {.hide_download_question = true};
}

CloseSteps CloseGuard::user_cancels_downloads(bool has_page) {
    if (phase_ != Phase::downloads) return {};
    // Back to open, so that the call below takes the first case; `download_running` defaults to
    // false there, which keeps the question from coming up again. With a page the result also
    // holds `start_timer` and `ask_page`, without one `close_window`.
    phase_ = Phase::open;
    auto steps = close_requested(has_page);
    steps.hide_download_question = true;
    steps.cancel_downloads = true;
    return steps;
}

CloseSteps CloseGuard::page_asks() {
    if (phase_ != Phase::asking) return {};
    phase_ = Phase::prompting;
    // The wait stops here because the user may take any time to answer.
    return {.cancel_timer = true, .show_prompt = true};
}

CloseSteps CloseGuard::timed_out() {
    if (phase_ != Phase::asking) return {};
    phase_ = Phase::leaving;
    return {.close_window = true};
}

CloseSteps CloseGuard::user_leaves() {
    if (phase_ != Phase::prompting) return {};
    // The page closes once it has the answer; if it does not in time, the
    // window closes all the same.
    phase_ = Phase::asking;
    return {.hide_prompt = true, .answer_page = true, .start_timer = true};
}

CloseSteps CloseGuard::user_stays() {
    if (phase_ != Phase::prompting) return {};
    phase_ = Phase::open;
    // False is an answer the page has to be given, unlike an unset `answer_page`, which means
    // there is none to pass on.
    return {.hide_prompt = true, .answer_page = false};
}

CloseSteps CloseGuard::page_closed() {
    switch (phase_) {
        // The page went by itself; the question about its downloads stays.
        case Phase::downloads:
            return {};
        case Phase::asking:
            phase_ = Phase::leaving;
            return {.cancel_timer = true, .close_window = true};
        case Phase::prompting:
            phase_ = Phase::leaving;
            // No `cancel_timer` here: the wait was already stopped when the prompt went up.
            return {.hide_prompt = true, .close_window = true};
        case Phase::open:
        case Phase::leaving:
            return {};
    }
    return {};
}

}  // namespace morvik::window_features
