#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace morvik::window_features {

// How long a page may take to say whether it lets the window close. A page
// that neither lets it go nor asks the user by then is taken as hung, and the
// window closes.
inline constexpr std::chrono::milliseconds page_answer_wait{2000};

// The leave prompt: its question (with the window's title), what it says
// under it, and its two answers, in the user's language.
std::string leave_question(std::string_view window_title);
const char* leave_detail();
const char* leave_button();
const char* stay_button();

// The question when the window is closed while a download runs, and its
// answer besides Stay.
const char* download_running_question();
const char* cancel_download_button();

// What the shell does after an event, in this order: take the download
// question down, cancel the downloads, put the download question up (or bring
// it to the front), stop the wait, take the prompt down, give the page the
// user's answer, put the prompt up (or bring it to the front), start the
// wait, ask the page (which may answer at once), close the window.
struct CloseSteps {
    bool hide_download_question = false;
    bool cancel_downloads = false;
    bool show_download_question = false;
    bool present_download_question = false;
    bool cancel_timer = false;
    bool hide_prompt = false;
    std::optional<bool> answer_page = std::nullopt;  // true: leave
    bool show_prompt = false;
    bool present_prompt = false;
    bool start_timer = false;
    bool ask_page = false;
    bool close_window = false;

    friend bool operator==(const CloseSteps&, const CloseSteps&) = default;
};

// Closing a window whose page may want to keep it: the close button, Ctrl+W
// and Ctrl+Q ask the page first (its beforeunload handler), and when the page
// asks the user, the window stays until the user answers. A download that
// still runs is put to the user before that. Pure: the shell
// feeds it the close requests, the page's answers, the wait's end and the
// user's answer, and carries out the steps.
class CloseGuard {
  public:
    enum class Phase {
        open,       // nothing is being closed
        downloads,  // the user is asked whether to cancel a running download
        asking,     // the page was asked and the wait runs
        prompting,  // the page asks the user, and the prompt is up
        leaving,    // the window is being closed
    };

    // The user asked to close the window; `has_page` is false once the page
    // is gone (it called window.close(), or it never came), and
    // `download_running` says whether a download has yet to finish.
    CloseSteps close_requested(bool has_page, bool download_running = false);
    // The answers to the download question.
    CloseSteps user_keeps_downloads();
    CloseSteps user_cancels_downloads(bool has_page);
    // The page's beforeunload handler asks the user.
    CloseSteps page_asks();
    // The wait ended without an answer from the page.
    CloseSteps timed_out();
    CloseSteps user_leaves();
    CloseSteps user_stays();
    // The page's web view is gone: the page let the window go (its web view
    // closes once the beforeunload handler allows it), or it closed itself.
    CloseSteps page_closed();

    Phase phase() const noexcept { return phase_; }
    // Whether a close of the window is under way: the page's answers belong
    // to it only then.
    bool closing() const noexcept { return phase_ == Phase::asking || phase_ == Phase::prompting; }

  private:
    Phase phase_ = Phase::open;
};

}  // namespace morvik::window_features
