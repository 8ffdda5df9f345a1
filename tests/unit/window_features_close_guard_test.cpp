/*
 * Drives CloseGuard through the closing of a window and checks, event by event, the steps it
 * returns and the phase it ends in. A close moves from open to downloads if a download is running,
 * then to asking while the page decides, to prompting if the page wants the user asked, and at
 * last to leaving. Events are stored as functions, so a case can replay some of them on a new
 * guard to reach the phase it wants to test.
 */
#include "window_features/close_guard.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace morvik::window_features {
namespace {

using Phase = CloseGuard::Phase;
using Event = std::function<CloseSteps(CloseGuard&)>;

// The argument tells the guard whether there is still a page to ask.
const Event close_with_page = [](CloseGuard& g) { return g.close_requested(true); };
const Event close_without_page = [](CloseGuard& g) { return g.close_requested(false); };
const Event page_asks = [](CloseGuard& g) { return g.page_asks(); };
const Event timed_out = [](CloseGuard& g) { return g.timed_out(); };
const Event user_leaves = [](CloseGuard& g) { return g.user_leaves(); };
const Event user_stays = [](CloseGuard& g) { return g.user_stays(); };
const Event page_closed = [](CloseGuard& g) { return g.page_closed(); };
// The second argument reports a running download; the calls above leave it out and are treated as
// having none.
const Event close_while_downloading = [](CloseGuard& g) { return g.close_requested(true, true); };
const Event keeps_downloads = [](CloseGuard& g) { return g.user_keeps_downloads(); };
// Cancelling the downloads resumes the close, so the guard must be told again whether a page is
// left: with true it starts the timer and asks the page, with false it closes the window.
const Event cancels_downloads = [](CloseGuard& g) { return g.user_cancels_downloads(true); };
const Event cancels_downloads_without_page = [](CloseGuard& g) {
    return g.user_cancels_downloads(false);
};

struct GuardCase {
    std::string name;
    std::vector<Event> before;  // brings the guard to the phase under test
    Event event;
    // Compared as a whole, so fields a case leaves out must keep their defaults. An empty {}
    // therefore means that the guard ignores the event.
    CloseSteps steps;
    Phase after;
};

void PrintTo(const GuardCase& c, std::ostream* out) {
    *out << c.name;
}

class Guard : public testing::TestWithParam<GuardCase> {};

TEST_P(Guard, AnswersEachEventInEachPhase) {
    const auto& c = GetParam();
    CloseGuard guard;
    // The steps returned during this replay are dropped; only those of the event under test are
    // compared.
    for (const auto& event : c.before) event(guard);
    EXPECT_EQ(c.event(guard), c.steps);
    EXPECT_EQ(guard.phase(), c.after);
}

// Each list is named for the phase it brings a new guard to. The lists copy the events above, so
// they must stay below them: objects at namespace scope in one file are initialized in order of
// definition, and a copy made too early would hold an empty function.
const std::vector<Event> asking{close_with_page};
const std::vector<Event> prompting{close_with_page, page_asks};
const std::vector<Event> leaving{close_without_page};
const std::vector<Event> downloading{close_while_downloading};

// The timer belongs to the asking phase. In "leave", the close starts it, page_asks cancels it
// while the user decides, and user_leaves starts it again, so a page that hangs after the answer
// is still cut off by timed_out. That event returns no cancel_timer, since the timer has already
// run out. Answers that do not fit the phase return no steps and change nothing: user_leaves
// during the download question is one, keeps_downloads during the page's prompt another. Once
// leaving, a second close or page_closed returns nothing, so the window is not told to close
// twice.
INSTANTIATE_TEST_SUITE_P(
    Events, Guard,
    testing::Values(
        // A close asks the page first; with no page left the window goes at once.
        GuardCase{"close_asks_the_page",
                  {},
                  close_with_page,
                  {.start_timer = true, .ask_page = true},
                  Phase::asking},
        GuardCase{"close_without_a_page_closes",
                  {},
                  close_without_page,
                  {.close_window = true},
                  Phase::leaving},
        // A running download is put to the user before the page is asked.
        GuardCase{"close_with_a_download_asks_the_user",
                  {},
                  close_while_downloading,
                  {.show_download_question = true},
                  Phase::downloads},
        GuardCase{"second_close_brings_the_question_forward",
                  downloading,
                  close_while_downloading,
                  {.present_download_question = true},
                  Phase::downloads},
        GuardCase{"stay_keeps_window_and_download",
                  downloading,
                  keeps_downloads,
                  {.hide_download_question = true},
                  Phase::open},
        GuardCase{"cancel_download_then_asks_the_page",
                  downloading,
                  cancels_downloads,
                  {.hide_download_question = true,
                   .cancel_downloads = true,
                   .start_timer = true,
                   .ask_page = true},
                  Phase::asking},
        GuardCase{"cancel_download_without_a_page_closes",
                  downloading,
                  cancels_downloads_without_page,
                  {.hide_download_question = true, .cancel_downloads = true, .close_window = true},
                  Phase::leaving},
        GuardCase{
            "page_going_leaves_the_question_up", downloading, page_closed, {}, Phase::downloads},
        GuardCase{
            "page_answers_are_not_the_questions", downloading, user_leaves, {}, Phase::downloads},
        GuardCase{"no_question_no_answer", {}, cancels_downloads, {}, Phase::open},
        GuardCase{"download_answer_while_the_page_asks",
                  prompting,
                  keeps_downloads,
                  {},
                  Phase::prompting},
        // The page lets go: WebKit closes its web view.
        GuardCase{"page_lets_go",
                  asking,
                  page_closed,
                  {.cancel_timer = true, .close_window = true},
                  Phase::leaving},
        GuardCase{"page_asks_the_user",
                  asking,
                  page_asks,
                  {.cancel_timer = true, .show_prompt = true},
                  Phase::prompting},
        GuardCase{"hung_page", asking, timed_out, {.close_window = true}, Phase::leaving},
        GuardCase{"second_close_while_asking", asking, close_with_page, {}, Phase::asking},
        // The user answers.
        GuardCase{"leave",
                  prompting,
                  user_leaves,
                  {.hide_prompt = true, .answer_page = true, .start_timer = true},
                  Phase::asking},
        GuardCase{"stay",
                  prompting,
                  user_stays,
                  {.hide_prompt = true, .answer_page = false},
                  Phase::open},
        GuardCase{"close_again_while_prompting",
                  prompting,
                  close_with_page,
                  {.present_prompt = true},
                  Phase::prompting},
        GuardCase{"page_gone_while_prompting",
                  prompting,
                  page_closed,
                  {.hide_prompt = true, .close_window = true},
                  Phase::leaving},
        GuardCase{"no_wait_while_the_user_decides", prompting, timed_out, {}, Phase::prompting},
        // After leaving, the window closes once the page lets it go, or the wait ends.
        GuardCase{"left_page_lets_go",
                  {close_with_page, page_asks, user_leaves},
                  page_closed,
                  {.cancel_timer = true, .close_window = true},
                  Phase::leaving},
        GuardCase{"left_page_hangs",
                  {close_with_page, page_asks, user_leaves},
                  timed_out,
                  {.close_window = true},
                  Phase::leaving},
        // What is not part of a close is not the guard's.
        GuardCase{"window_close_of_the_page", {}, page_closed, {}, Phase::open},
        GuardCase{"navigation_question", {}, page_asks, {}, Phase::open},
        GuardCase{"question_after_staying",
                  {close_with_page, page_asks, user_stays},
                  page_asks,
                  {},
                  Phase::open},
        GuardCase{"stray_answers", {}, user_leaves, {}, Phase::open},
        GuardCase{"stray_wait", {}, timed_out, {}, Phase::open},
        GuardCase{"nothing_once_leaving", leaving, close_with_page, {}, Phase::leaving},
        GuardCase{"nothing_more_once_leaving", leaving, page_closed, {}, Phase::leaving}),
    [](const testing::TestParamInfo<GuardCase>& param) { return param.param.name; });

// Staying must bring the guard fully back to open: the later close gets the same steps as a first
// one, not those of a close already under way.
TEST(CloseGuard, StayingLetsALaterCloseAskAgain) {
    CloseGuard guard;
    guard.close_requested(true);
    guard.page_asks();
    guard.user_stays();
    EXPECT_FALSE(guard.closing());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(guard.close_requested(true), (CloseSteps{.start_timer = true, .ask_page = true}));
    EXPECT_TRUE(guard.closing());
}

TEST(LeavePrompt, AsksWithTheWindowsTitle) {
    EXPECT_EQ(leave_question("Morvik"), "Leave Morvik?");
    // An empty title falls back to "the app", so the question still reads as a sentence.
    EXPECT_EQ(leave_question(""), "Leave the app?");
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(leave_detail(), "Changes you made may not be saved.");
    EXPECT_STREQ(leave_button(), "Leave");
    EXPECT_STREQ(stay_button(), "Stay");
}

}  // namespace
}  // namespace morvik::window_features
