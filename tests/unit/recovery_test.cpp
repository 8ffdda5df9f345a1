/*
 * Checks the path from a failed load or an ended web process to what the window does next. Errors
 * are classified, the class and the network's state choose a page, and RecoveryState turns
 * WebKit's events into Steps: show a page, arm or cancel a timer, reload or load again. Its
 * answers depend on the order of events, because the same start or commit means something else for
 * Morvik's own page than for a retry. The other tests cover the parts it builds on, such as retry
 * waits and crash timing, and the HTML and address of the page shown.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "recovery/crash_policy.hpp"
#include "recovery/error_page.hpp"
#include "recovery/load_failure.hpp"
#include "recovery/page_address.hpp"
#include "recovery/recovery_state.hpp"
#include "recovery/retry_schedule.hpp"

namespace morvik::recovery {
namespace {

using std::chrono::seconds;

// --- Classifying a failed load ---------------------------------------------

struct ClassifyCase {
    LoadError error;
    FailureClass expected;
};

class Classify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, TellsTransportAndTlsFailuresFromCancellationsAndTheRest) {
    // Domain and code count together: 39 is a transport failure in the gio domain but falls to
    // other in the domain named other.
    EXPECT_EQ(classify(GetParam().error), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Classify,
    ::testing::Values(
        // WebKit's network errors: failed, transport, unknown protocol, cancelled
        ClassifyCase{{ErrorDomain::webkit_network, 399}, FailureClass::transport},
        ClassifyCase{{ErrorDomain::webkit_network, 300}, FailureClass::transport},
        ClassifyCase{{ErrorDomain::webkit_network, 301}, FailureClass::transport},
        ClassifyCase{{ErrorDomain::webkit_network, 302}, FailureClass::cancelled},
        // GIO: connection refused, timed out, host unreachable, proxy failed,
        // and its cancellation, which is the network stack dropping the load
        ClassifyCase{{ErrorDomain::gio, 39}, FailureClass::transport},
        ClassifyCase{{ErrorDomain::gio, 24}, FailureClass::transport},
        ClassifyCase{{ErrorDomain::gio, 37}, FailureClass::transport},
        ClassifyCase{{ErrorDomain::gio, 32}, FailureClass::transport},
        ClassifyCase{{ErrorDomain::gio, 19}, FailureClass::lost},
        // DNS: not found, temporary failure
        ClassifyCase{{ErrorDomain::resolver, 0}, FailureClass::transport},
        ClassifyCase{{ErrorDomain::resolver, 1}, FailureClass::transport},
        // TLS: bad certificate, handshake
        ClassifyCase{{ErrorDomain::tls, 5}, FailureClass::tls},
        ClassifyCase{{ErrorDomain::tls, 3}, FailureClass::tls},
        // A navigation that turned into a download or that a decision
        // dropped, and one a plug-in took over: no failure of the page's
        ClassifyCase{{ErrorDomain::webkit_policy, 102}, FailureClass::interrupted},
        ClassifyCase{{ErrorDomain::webkit_plugin, 204}, FailureClass::interrupted},
        // A response or an address WebKit cannot show, a restricted port, a
        // plug-in that failed, a redirect WebKit will not follow (its error
        // has no domain of its own)
        ClassifyCase{{ErrorDomain::webkit_policy, 100}, FailureClass::other},
        ClassifyCase{{ErrorDomain::webkit_policy, 101}, FailureClass::other},
        ClassifyCase{{ErrorDomain::webkit_policy, 103}, FailureClass::other},
        ClassifyCase{{ErrorDomain::webkit_plugin, 299}, FailureClass::other},
        ClassifyCase{{ErrorDomain::other, 0}, FailureClass::other},
        ClassifyCase{{ErrorDomain::other, 39}, FailureClass::other}));

// The kinds refused here are those where the same load would probably end the same way or needs
// the user's decision, so no timer may start from them.
TEST(RetriesByItself, OnlyFromPagesAboutReachingTheServer) {
    EXPECT_TRUE(retries_by_itself(PageKind::offline));
    EXPECT_TRUE(retries_by_itself(PageKind::unreachable));
    EXPECT_TRUE(retries_by_itself(PageKind::not_secure));
    EXPECT_FALSE(retries_by_itself(PageKind::crashed));
    EXPECT_FALSE(retries_by_itself(PageKind::used_too_much_memory));
    EXPECT_FALSE(retries_by_itself(PageKind::cannot_show));
}

struct FailurePageCase {
    FailureClass failure;
    bool network_available;
    // Whether the window already has a page to fall back on. It matters for interrupted: with a
    // page nothing is shown, without one the result is cannot_show.
    bool page_shown;
    // Empty means that the window is left as it is, which differs from choosing a page that does
    // not retry.
    std::optional<PageKind> expected;
};

class FailurePage : public ::testing::TestWithParam<FailurePageCase> {};

TEST_P(FailurePage, EveryFailureGetsMorviksPageButOnesThatLeaveThePageAsItIs) {
    const auto& c = GetParam();
    // The network flag changes the result for transport only: true gives unreachable and false
    // gives offline. A tls failure stays not_secure even with the network reported down.
    EXPECT_EQ(page_for_failure(c.failure, c.network_available, c.page_shown), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailurePage,
    ::testing::Values(FailurePageCase{FailureClass::cancelled, true, true, std::nullopt},
                      FailurePageCase{FailureClass::cancelled, true, false, std::nullopt},
                      // A download or a refused navigation keeps the page; with no page
                      // yet, the window would stay empty.
                      FailurePageCase{FailureClass::interrupted, true, true, std::nullopt},
                      FailurePageCase{FailureClass::interrupted, true, false,
                                      PageKind::cannot_show},
                      FailurePageCase{FailureClass::other, true, true, PageKind::cannot_show},
                      FailurePageCase{FailureClass::other, false, false, PageKind::cannot_show},
                      FailurePageCase{FailureClass::transport, true, true, PageKind::unreachable},
                      FailurePageCase{FailureClass::transport, false, true, PageKind::offline},
                      FailurePageCase{FailureClass::lost, true, false, PageKind::unreachable},
                      FailurePageCase{FailureClass::tls, false, true, PageKind::not_secure}));

// page_for gives a page directly and takes no page_shown argument, unlike page_for_failure, which
// may decide to show nothing.
TEST(PageFor, SaysOfflineOnlyWhenTheMonitorSeesNoNetwork) {
    EXPECT_EQ(page_for(FailureClass::transport, true), PageKind::unreachable);
    EXPECT_EQ(page_for(FailureClass::transport, false), PageKind::offline);
    EXPECT_EQ(page_for(FailureClass::tls, true), PageKind::not_secure);
    EXPECT_EQ(page_for(FailureClass::tls, false), PageKind::not_secure);
}

// --- Retry waits -----------------------------------------------------------

TEST(RetrySchedule, WaitsOneTwoFiveTenThirtyThenEveryThirtySeconds) {
    RetrySchedule schedule;
    std::vector<long> waits;
    // next hands out a wait and moves on, so eight calls use up the rising waits 1, 2, 5 and 10
    // and then show that 30 repeats without an end.
    for (int i = 0; i < 8; ++i) waits.push_back(schedule.next().count());
    EXPECT_EQ(waits, (std::vector<long>{1, 2, 5, 10, 30, 30, 30, 30}));
    schedule.reset();
    // After reset the sequence starts from its first wait; the second call proves that it also
    // rises again instead of sticking at 1.
    EXPECT_EQ(schedule.next(), seconds{1});
    EXPECT_EQ(schedule.next(), seconds{2});
}

// --- Crashes ---------------------------------------------------------------

struct CrashCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    // Each termination and how many seconds after the start it happens.
    std::vector<std::pair<Termination, int>> terminations;
    // One response for each termination, in the same order; a missing one makes the vectors differ
    // in length and the test fail.
    std::vector<CrashResponse> expected;
};

class Crashes : public ::testing::TestWithParam<CrashCase> {};

TEST_P(Crashes, ReloadOnceAndShowTheCrashPageWhenItHappensAgainSoon) {
    // One policy takes the whole sequence, since each response depends on the terminations it was
    // told of before.
    CrashPolicy policy;
    // The times are built from a fixed point instead of being read from the clock, so gaps of
    // exactly 59 and 60 seconds can be told apart without waiting.
    const auto start = CrashPolicy::Clock::time_point{} + std::chrono::hours{1};
    std::vector<CrashResponse> responses;
    for (auto [reason, at] : GetParam().terminations)
        responses.push_back(policy.terminated(reason, start + seconds{at}));
    EXPECT_EQ(responses, GetParam().expected);
}

constexpr auto crashed = Termination::crashed;
constexpr auto exceeded_memory_limit = Termination::exceeded_memory_limit;
constexpr auto by_api = Termination::by_api;
constexpr auto none = CrashResponse::none;
constexpr auto reload = CrashResponse::reload;
constexpr auto show_crash_page = CrashResponse::show_crash_page;
constexpr auto to_file = Termination::redirected_to_file;
constexpr auto show_page_again = CrashResponse::show_page_again;
constexpr auto show_refusal_page = CrashResponse::show_refusal_page;
// The minute excludes its end: a gap of 59 s is soon and one of 60 s is not. It runs from the
// latest event of the kind, even one that was refused: file redirects at 0, 59 and 100 end in a
// refusal, because 100 is 41 s after 59 though 100 s after the first. Crashes and file redirects
// are timed apart, while a stop at the memory limit counts as a crash for the next one.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Crashes,
    ::testing::Values(
        CrashCase{"first", {{crashed, 0}}, {reload}},
        CrashCase{
            "second_within_a_minute", {{crashed, 0}, {crashed, 59}}, {reload, show_crash_page}},
        CrashCase{"second_after_a_minute", {{crashed, 0}, {crashed, 60}}, {reload, reload}},
        CrashCase{"third_soon_after_the_crash_page",
                  {{crashed, 0}, {crashed, 10}, {crashed, 40}},
                  {reload, show_crash_page, show_crash_page}},
        CrashCase{"memory_limit_at_once", {{exceeded_memory_limit, 0}}, {show_crash_page}},
        CrashCase{"crash_soon_after_memory_limit",
                  {{exceeded_memory_limit, 0}, {crashed, 5}},
                  {show_crash_page, show_crash_page}},
        CrashCase{
            "ended_by_the_program", {{by_api, 0}, {by_api, 1}, {crashed, 2}}, {none, none, reload}},
        CrashCase{"file_redirect_shows_the_page_again", {{to_file, 0}}, {show_page_again}},
        CrashCase{"file_redirect_again_within_a_minute",
                  {{to_file, 0}, {to_file, 59}, {to_file, 100}},
                  {show_page_again, show_refusal_page, show_refusal_page}},
        CrashCase{"file_redirect_after_a_minute",
                  {{to_file, 0}, {to_file, 60}},
                  {show_page_again, show_page_again}},
        CrashCase{
            "file_redirects_are_no_crashes",
            {{to_file, 0}, {to_file, 1}, {to_file, 2}, {crashed, 3}, {to_file, 4}},
            {show_page_again, show_refusal_page, show_refusal_page, reload, show_refusal_page}},
        CrashCase{"a_file_redirect_between_crashes_changes_nothing",
                  {{crashed, 0}, {to_file, 10}, {crashed, 20}},
                  {reload, show_page_again, show_crash_page}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct EndCase {
    const char* name;
    // What WebKit reported, before told_apart decides whether a crash was really a refused
    // redirect to a file.
    Termination reported;
    // Milliseconds from a frame's cancelled load to the report, if one was.
    std::optional<long> cancelled_before;
    Termination expected;
};

class Ends : public ::testing::TestWithParam<EndCase> {};

TEST_P(Ends, ACrashRightAfterAFramesLoadWasCancelledIsWebKitRefusingAFileRedirect) {
    const auto& c = GetParam();
    std::optional<std::chrono::steady_clock::duration> since;
    if (c.cancelled_before) since = std::chrono::milliseconds{*c.cancelled_before};
    // Only a reported crash can be changed, and only when the cancellation came 0 to 500 ms before
    // it, both ends included. So 500 gives to_file and 501 stays crashed; -1, a cancellation later
    // than the report, stays crashed too. An empty value means no load was cancelled.
    EXPECT_EQ(told_apart(c.reported, since), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Reports, Ends,
                         ::testing::Values(EndCase{"crash_alone", crashed, std::nullopt, crashed},
                                           EndCase{"at_once", crashed, 0, to_file},
                                           EndCase{"a_millisecond", crashed, 1, to_file},
                                           EndCase{"at_the_limit", crashed, 500, to_file},
                                           EndCase{"past_the_limit", crashed, 501, crashed},
                                           EndCase{"long_before", crashed, 60000, crashed},
                                           EndCase{"clock_behind", crashed, -1, crashed},
                                           EndCase{"memory_limit", exceeded_memory_limit, 1,
                                                   exceeded_memory_limit},
                                           EndCase{"by_the_program", by_api, 1, by_api}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// --- The recovery state machine ---------------------------------------------

Steps show(PageKind page, std::optional<long> retry, bool cancel = false) {
    Steps steps;
    // Set when an armed timer has to be stopped first. Steps are compared as a whole, so a test
    // that expects show without it also proves that no timer was cancelled.
    steps.cancel_timer = cancel;
    steps.show_page = page;
    // Without a wait retry_in stays empty, which is how a page that waits for the user is
    // expected.
    if (retry) steps.retry_in = seconds{*retry};
    return steps;
}

Steps cancel() {
    Steps steps;
    steps.cancel_timer = true;
    return steps;
}

// load_again and reload are separate steps: a retry by timer or network asks for load_again, while
// the first crash asks for reload, so the two must not be swapped in an expectation.
Steps load_again(bool cancel_timer = false) {
    Steps steps;
    steps.cancel_timer = cancel_timer;
    steps.load_again = true;
    return steps;
}

// WebKit's events for a failed load and Morvik's page that replaces it: the
// failure, the page's own start and commit.
void fail_and_show(RecoveryState& state, PageKind page) {
    // The result is dropped here, so a caller that cares about the page or the wait has to check
    // failed itself. For a retrying page in a new state this uses up the 1 s wait, and the next
    // failure expects 2.
    state.failed(page);
    EXPECT_EQ(state.load_started(), Steps{});
    EXPECT_EQ(state.load_committed(), Steps{});
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // with a state in the wrong phase.
    ASSERT_EQ(state.phase(), RecoveryState::Phase::page_shown);
}

// Walks one outage from the first failure to recovery. Two kinds of start and commit alternate:
// those of Morvik's page, which leave the timer running, and those of the retry, whose commit ends
// the outage.
TEST(RecoveryState, RetriesWithBackoffOneLoadAtATimeUntilThePageCommits) {
    RecoveryState state;
    EXPECT_EQ(state.load_started(), Steps{});
    EXPECT_EQ(state.failed(PageKind::unreachable), show(PageKind::unreachable, 1));
    EXPECT_TRUE(state.timer_armed());
    // This start and commit belong to Morvik's page, not to the dashboard. Were they taken for a
    // load by the user, the timer would be cancelled and the retries would stop.
    EXPECT_EQ(state.load_started(), Steps{});
    EXPECT_EQ(state.load_committed(), Steps{});
    // The first wait, 1 s, was given out above, so the loop expects the rest of the schedule, with
    // 30 twice to show that it stays there.
    for (long wait : {2, 5, 10, 30, 30}) {
        EXPECT_EQ(state.timer_fired(), load_again());
        // Firing uses the timer up; the next one is armed only when this retry fails.
        EXPECT_FALSE(state.timer_armed());
        EXPECT_EQ(state.phase(), RecoveryState::Phase::retrying);
        // The retry's own start adds no second load.
        EXPECT_EQ(state.load_started(), Steps{});
        // A load is already under way, so the network's return must not start another beside it.
        EXPECT_EQ(state.network_changed(true), Steps{});
        EXPECT_EQ(state.failed(PageKind::unreachable), show(PageKind::unreachable, wait));
        // Morvik's page commits again after each failure, which brings the state back to
        // page_shown; only from there does the next timer_fired ask for a load.
        state.load_started();
        state.load_committed();
    }
    EXPECT_EQ(state.timer_fired(), load_again());
    state.load_started();
    // The same call as for Morvik's page, but after a retry it means that the dashboard is back:
    // the phase returns to normal and the waits are reset.
    EXPECT_EQ(state.load_committed(), Steps{});
    EXPECT_EQ(state.phase(), RecoveryState::Phase::normal);
    EXPECT_FALSE(state.timer_armed());
    // Recovered: the next failure waits the shortest time again.
    EXPECT_EQ(state.failed(PageKind::offline), show(PageKind::offline, 1));
}

TEST(RecoveryState, AReloadFromThePageStopsTheTimerAndCountsAsTheLoadInFlight) {
    RecoveryState state;
    fail_and_show(state, PageKind::unreachable);
    // Morvik's page has already committed, so a new start here can only be a load from that page.
    // The pending timer is cancelled, as it would otherwise start a second load over the user's.
    EXPECT_EQ(state.load_started(), cancel());
    EXPECT_FALSE(state.timer_armed());
    // A timer that fires although it was cancelled has to be harmless, since its event may already
    // have been on the way.
    EXPECT_EQ(state.timer_fired(), Steps{});
    EXPECT_EQ(state.network_changed(true), Steps{});
    // A reload by the user does not reset the schedule: the first failure took 1 s, so this one
    // gets 2 s.
    EXPECT_EQ(state.failed(PageKind::unreachable), show(PageKind::unreachable, 2));
}

TEST(RecoveryState, TheNetworkComingBackRetriesAtOnceAndStartsTheWaitsAgain) {
    RecoveryState state;
    fail_and_show(state, PageKind::offline);
    state.timer_fired();
    state.failed(PageKind::offline);  // the wait is now 2 s
    state.load_started();
    state.load_committed();
    // Losing the network asks for nothing and leaves the armed timer alone; only its return acts.
    EXPECT_EQ(state.network_changed(false), Steps{});
    EXPECT_TRUE(state.timer_armed());
    // The cancellation and the new load come in one Steps, so the waiting timer cannot fire into
    // the load that has just begun.
    EXPECT_EQ(state.network_changed(true), load_again(true));
    EXPECT_FALSE(state.timer_armed());
    // Without the reset by the network's return this would be 5 s, as 1 and 2 were already used.
    EXPECT_EQ(state.failed(PageKind::unreachable), show(PageKind::unreachable, 1));
}

TEST(RecoveryState, AFailureAfterAnotherReplacesTheTimer) {
    RecoveryState state;
    // Arms a timer with the first wait, and no start or commit of Morvik's page follows, so the
    // next failure meets a timer that is still running.
    state.failed(PageKind::unreachable);
    // A second failure before the page committed: one timer, never two.
    EXPECT_EQ(state.failed(PageKind::not_secure), show(PageKind::not_secure, 2, true));
}

TEST(RecoveryState, ALostRetryKeepsThePageAndItsRetriesGoing) {
    RecoveryState state;
    fail_and_show(state, PageKind::not_secure);
    // The fired timer puts a retry in flight, so the loss below hits that retry and not the page
    // that is shown. The argument of lost is only a fallback: unreachable is passed, yet
    // not_secure returns because it was the page before.
    state.timer_fired();
    state.load_started();
    // The retry dropped by the network stack: the same page again, with the
    // next wait, so that Morvik goes on trying.
    EXPECT_EQ(state.lost(PageKind::unreachable), show(PageKind::not_secure, 2));
    EXPECT_TRUE(state.timer_armed());
    // Morvik's page has to start and commit once more before its timer may fire, as after an
    // ordinary failure.
    state.load_started();
    state.load_committed();
    EXPECT_EQ(state.timer_fired(), load_again());
    // The lost retry took its turn in the schedule, so after 1 and 2 the wait is 5 s.
    EXPECT_EQ(state.failed(PageKind::not_secure), show(PageKind::not_secure, 5));
}

TEST(RecoveryState, ALostLoadWithNoPageShownShowsTheFallback) {
    RecoveryState state;
    state.load_started();
    // No page of Morvik's came before, so the fallback passed in is used, with the first wait.
    EXPECT_EQ(state.lost(PageKind::offline), show(PageKind::offline, 1));
    // Once the dashboard is back, Morvik's earlier page is forgotten.
    fail_and_show(state, PageKind::not_secure);
    // This retry succeeds: its commit brings the dashboard back and clears both the remembered
    // page and the waits.
    state.timer_fired();
    state.load_started();
    state.load_committed();
    ASSERT_EQ(state.phase(), RecoveryState::Phase::normal);
    // A stale not_secure would show up here if the commit had not cleared it; the wait of 1 s
    // shows that the schedule began anew.
    EXPECT_EQ(state.lost(PageKind::unreachable), show(PageKind::unreachable, 1));
}

TEST(RecoveryState, ACrashReloadsOnceThenShowsTheCrashPageWhichWaitsForTheUser) {
    RecoveryState state;
    const auto t0 = CrashPolicy::Clock::time_point{} + std::chrono::hours{1};
    Steps reloads;
    reloads.reload = true;
    // The first crash gives a reload and no page. The phase stays normal through the reload's
    // start and commit, so they are not taken for those of a page of Morvik's.
    EXPECT_EQ(state.terminated(Termination::crashed, t0), reloads);
    EXPECT_EQ(state.load_started(), Steps{});
    EXPECT_EQ(state.load_committed(), Steps{});
    EXPECT_EQ(state.phase(), RecoveryState::Phase::normal);
    // Five seconds after the first crash lies within the minute. The successful commit in between
    // does not clear the crash history, or a page that crashes after each load would be reloaded
    // forever.
    EXPECT_EQ(state.terminated(Termination::crashed, t0 + seconds{5}),
              show(PageKind::crashed, std::nullopt));
    // Start and commit of the crash page itself; until they are through, the next start could not
    // be told from the page's own.
    state.load_started();
    state.load_committed();
    EXPECT_FALSE(state.timer_armed());
    // This page waits for the user, so neither the network's return nor a stray timer may load the
    // dashboard that crashed.
    EXPECT_EQ(state.network_changed(true), Steps{});
    EXPECT_EQ(state.timer_fired(), Steps{});
    // Try again: the page loads and commits.
    EXPECT_EQ(state.load_started(), Steps{});
    // The start before it cancelled nothing, as no timer was armed, and this commit is the
    // dashboard's, which takes the state back to normal.
    state.load_committed();
    EXPECT_EQ(state.phase(), RecoveryState::Phase::normal);
}

TEST(RecoveryState, AProcessStoppedForMemorySaysSoWaitsForTheUserAndCountsAsACrash) {
    RecoveryState state;
    const auto t0 = CrashPolicy::Clock::time_point{} + std::chrono::hours{1};
    // Never reloaded by itself: the page that ran away would run away again.
    EXPECT_EQ(state.terminated(Termination::exceeded_memory_limit, t0),
              show(PageKind::used_too_much_memory, std::nullopt));
    state.load_started();
    state.load_committed();
    EXPECT_FALSE(state.timer_armed());
    EXPECT_EQ(state.network_changed(true), Steps{});
    EXPECT_EQ(state.timer_fired(), Steps{});
    // Reload from the page: the dashboard commits.
    EXPECT_EQ(state.load_started(), Steps{});
    // A commit after the user's reload returns the phase to normal but keeps the time of the stop,
    // which the next crash is measured against.
    state.load_committed();
    EXPECT_EQ(state.phase(), RecoveryState::Phase::normal);
    // A crash soon after is the second within the minute: the crash page, no reload.
    EXPECT_EQ(state.terminated(Termination::crashed, t0 + seconds{20}),
              show(PageKind::crashed, std::nullopt));
    // The first pair of events is the crash page's own, the second that of the user's load from
    // it. Leaving one pair out would leave the state on Morvik's page.
    state.load_started();
    state.load_committed();
    state.load_started();
    state.load_committed();
    // Stopped again, after the user's reload: the memory page again, still no loop.
    EXPECT_EQ(state.terminated(Termination::exceeded_memory_limit, t0 + seconds{40}),
              show(PageKind::used_too_much_memory, std::nullopt));
}

TEST(RecoveryState, AFileRedirectLoadsThePageAgainThenWaitsForTheUserOnMorviksPage) {
    RecoveryState state;
    const auto t0 = CrashPolicy::Clock::time_point{} + std::chrono::hours{1};
    Steps again;
    // A refused redirect asks for load_again where a first crash asks for reload.
    again.load_again = true;
    EXPECT_EQ(state.terminated(Termination::redirected_to_file, t0), again);
    // These are the events of the page loaded again; they leave the phase normal and do not clear
    // the time of the redirect, so one 5 s later is refused.
    EXPECT_EQ(state.load_started(), Steps{});
    EXPECT_EQ(state.load_committed(), Steps{});
    EXPECT_EQ(state.phase(), RecoveryState::Phase::normal);
    // A server that keeps redirecting there: Morvik's page, no retry.
    EXPECT_EQ(state.terminated(Termination::redirected_to_file, t0 + seconds{5}),
              show(PageKind::cannot_show, std::nullopt));
    state.load_started();
    state.load_committed();
    EXPECT_FALSE(state.timer_armed());
    EXPECT_EQ(state.timer_fired(), Steps{});
    EXPECT_EQ(state.network_changed(true), Steps{});
    // A crash after them is the first: reloaded, as if they had not been.
    Steps reloads;
    reloads.reload = true;
    // Ten seconds after the first redirect would be soon for a crash if redirects counted as
    // crashes; the reload shows that they do not.
    EXPECT_EQ(state.terminated(Termination::crashed, t0 + seconds{10}), reloads);
}

TEST(RecoveryState, ACrashWhileMorviksPageWaitsStopsItsTimer) {
    RecoveryState state;
    fail_and_show(state, PageKind::unreachable);
    // Both steps are expected together: the crash is answered with a reload, and the timer of the
    // page is stopped so that it does not load a second time.
    Steps reloads = cancel();
    reloads.reload = true;
    // The real clock will do here, because a single termination has no earlier one to be measured
    // against.
    EXPECT_EQ(state.terminated(Termination::crashed, CrashPolicy::Clock::now()), reloads);
    EXPECT_FALSE(state.timer_armed());
}

TEST(RecoveryState, APageThatCannotBeShownWaitsForTheUser) {
    RecoveryState state;
    fail_and_show(state, PageKind::unreachable);
    // The failure replaces a page that had a 1 s timer, so the timer is cancelled and, as
    // cannot_show does not retry, no new one is armed.
    EXPECT_EQ(state.failed(PageKind::cannot_show), show(PageKind::cannot_show, std::nullopt, true));
    EXPECT_FALSE(state.timer_armed());
    state.load_started();
    state.load_committed();
    EXPECT_EQ(state.network_changed(true), Steps{});
    EXPECT_EQ(state.timer_fired(), Steps{});
}

TEST(RecoveryState, EndingTheWebProcessOnPurposeChangesNothing) {
    RecoveryState state;
    fail_and_show(state, PageKind::unreachable);
    // An end the program asked for gives no steps at all, so the timer already armed keeps the
    // retries going.
    EXPECT_EQ(state.terminated(Termination::by_api, CrashPolicy::Clock::now()), Steps{});
    EXPECT_TRUE(state.timer_armed());
}

// --- Morvik's page ------------------------------------------------------------

TEST(EscapeHtml, WritesEveryMarkupCharacterAsAReference) {
    // The ampersand in the input becomes &amp;, while those written as part of &lt; or &quot; are
    // not escaped a second time. Both kinds of quote are covered, so the text can also stand
    // inside an attribute.
    EXPECT_EQ(escape_html(R"(<a href="x">'&'</a>)"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(escape_html("dashboard.morvik.app"), "dashboard.morvik.app");
}

struct PageCase {
    PageKind kind;
    // Empty for kinds that wait for the user; data-retry-seconds is then expected empty as well.
    std::optional<long> retry;
    std::string heading;
    std::string status;
    std::string button;
};

class ErrorPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(ErrorPage, SaysWhatHappenedNamesTheHostAndCarriesTheWaitAsData) {
    const auto& c = GetParam();
    std::optional<seconds> retry;
    if (c.retry) retry = seconds{*c.retry};
    // 18:08:06 on a winter's day, in this computer's time zone.
    std::tm local{};
    local.tm_sec = 6;
    local.tm_min = 8;
    local.tm_hour = 18;
    local.tm_mday = 31;
    // Months count from 0, so 11 is December, and years from 1900, so 126 is 2026.
    local.tm_mon = 11;
    local.tm_year = 126;
    // Leaves it to mktime to find out whether summer time applies in the zone the test runs in.
    local.tm_isdst = -1;
    const std::time_t now = std::mktime(&local);
    // The time is passed in, so the clock time written on the page can be foretold.
    const auto html = error_page_html(c.kind, "dashboard.morvik.app", retry, now);
    EXPECT_NE(html.find("<h1 id=\"heading\">" + c.heading + "</h1>"), std::string::npos) << html;
    EXPECT_NE(html.find("data-retry-seconds=\"" + (c.retry ? std::to_string(*c.retry) : "") + "\""),
              std::string::npos);
    EXPECT_NE(html.find(">" + c.status + "</p>"), std::string::npos);
    // The time it retries at, written by the C library in the LC_TIME locale
    // (the tests' is "C": 24 hours).
    if (c.retry) {
        // Adds the wait to the 6 seconds of the fixed time and pads to two digits: 1 gives 07 and
        // 30 gives 36. Nothing carries into the minutes, so a wait in the table must stay below
        // 54.
        const auto second = std::to_string(6 + *c.retry);
        const auto at = "Trying again at 18:08:" + std::string(2 - second.size(), '0') + second;
        EXPECT_NE(html.find("data-retry-at=\"" + at + "\""), std::string::npos) << html;
        EXPECT_NE(html.find("data-retrying=\"Trying again\u2026\""), std::string::npos);
    }
    EXPECT_NE(html.find("<html lang=\"en\" dir=\"ltr\""), std::string::npos);
    EXPECT_NE(html.find("dashboard.morvik.app"), std::string::npos);
    EXPECT_NE(html.find("autofocus>" + c.button + "</button>"), std::string::npos);
    EXPECT_NE(html.find("autofocus"), std::string::npos);
    EXPECT_NE(html.find("prefers-color-scheme: dark"), std::string::npos);
    EXPECT_EQ(html.find("{{"), std::string::npos);
    // Self-contained: nothing is fetched from anywhere.
    for (const char* outside : {"http:", "https:", "src=", "href=", "@import", "url("})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorPage,
    ::testing::Values(
        PageCase{PageKind::offline, 1, "You are offline", "Trying again in 1 s", "Try again"},
        PageCase{PageKind::unreachable, 30, "Morvik cannot reach dashboard.morvik.app",
                 "Trying again in 30 s", "Try again"},
        PageCase{PageKind::not_secure, 5, "The connection to dashboard.morvik.app is not secure",
                 "Trying again in 5 s", "Try again"},
        PageCase{PageKind::crashed, std::nullopt, "The dashboard stopped unexpectedly", "",
                 "Try again"},
        PageCase{PageKind::used_too_much_memory, std::nullopt,
                 "The dashboard used too much memory and was stopped", "", "Reload"},
        PageCase{PageKind::cannot_show, std::nullopt, "Morvik cannot show this page", "",
                 "Try again"},
        PageCase{PageKind::too_many_redirects, std::nullopt,
                 "dashboard.morvik.app redirects too many times", "", "Try again"}));

TEST(ErrorPage, AnAddressWithoutAHostIsNotNamed) {
    for (auto kind : {PageKind::unreachable, PageKind::cannot_show, PageKind::crashed}) {
        const auto text = page_text(kind, "");
        // Some kinds name the address in the heading and others in the detail, so the two are
        // searched together.
        EXPECT_NE((text.heading + text.detail).find("this address"), std::string::npos)
            << text.heading << text.detail;
    }
    EXPECT_EQ(page_text(PageKind::unreachable, "other.example").heading,
              "Morvik cannot reach other.example");
}

// --- Where Morvik's page stands ----------------------------------------------

struct AddressCase {
    // The empty string stands for a missing address and is not given to the parser.
    std::string failing;  // empty: no address that parses
    std::string configured;
    PageAddress expected;
};

class StandIn : public ::testing::TestWithParam<AddressCase> {};

TEST_P(StandIn, AtTheWebAddressThatFailedNeverAtALocalOneNorAtAFile) {
    const auto& c = GetParam();
    const navigation::LocalAddresses local(*Url::parse("corva://localhost"), {});
    std::optional<Url> failing;
    // The parsed result is used without a check, so an address in the table has to be one that
    // parses.
    if (!c.failing.empty()) failing = *Url::parse(c.failing);
    EXPECT_EQ(page_address(failing, *Url::parse(c.configured), local), c.expected);
}

// A web address that failed is kept with its path, query and port, while the host is named without
// the port: other.example:8080 becomes other.example. Where the configured address steps in, the
// host is empty, so the page does not blame the dashboard for another address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, StandIn,
    ::testing::Values(
        // The dashboard, or another site the dashboard went to: that site,
        // named by its own host.
        AddressCase{"https://dashboard.morvik.app/x?y",
                    "https://dashboard.morvik.app/",
                    {"https://dashboard.morvik.app/x?y", "https://dashboard.morvik.app/x?y",
                     "dashboard.morvik.app"}},
        AddressCase{"http://other.example:8080/",
                    "https://dashboard.morvik.app/",
                    {"http://other.example:8080/", "http://other.example:8080/", "other.example"}},
        // Morvik's own address: neither the base nor reloaded from a page
        // that is remote (which the navigation decision would refuse).
        AddressCase{"corva://localhost/x",
                    "https://dashboard.morvik.app/",
                    {"https://dashboard.morvik.app/", "https://dashboard.morvik.app/", ""}},

        // Neither reloaded nor retried from the page: the dashboard instead.
        AddressCase{"file:///etc/passwd",
                    "https://dashboard.morvik.app/",
                    {"https://dashboard.morvik.app/", "https://dashboard.morvik.app/", ""}},
        AddressCase{"mailto:someone@example.org",
                    "https://dashboard.morvik.app/",
                    {"https://dashboard.morvik.app/", "https://dashboard.morvik.app/", ""}},
        AddressCase{"",
                    "https://dashboard.morvik.app/",
                    {"https://dashboard.morvik.app/", "https://dashboard.morvik.app/", ""}},
        // With a local configured address too, a blank page.
        AddressCase{"file:///x", "corva://localhost", {"about:blank", "about:blank", ""}}));

TEST(ErrorPage, AHostWithMarkupStaysText) {
    const auto html =
        error_page_html(PageKind::unreachable, "<img src=x onerror=alert(1)>\"'", seconds{2});
    // Looks for the opening of the tag only, since the words after it rightly remain in the page
    // as text.
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;&quot;&#39;"), std::string::npos);
    // The markup of the page itself is untouched by the escaping.
    EXPECT_NE(html.find("<button id=\"retry\" type=\"button\" autofocus>"), std::string::npos);
}

}  // namespace
}  // namespace morvik::recovery

namespace morvik::recovery {
namespace {

TEST(TechnicalDetails, ShowWhatTheErrorSaidEscapedAndCutOrNothing) {
    const std::string plain = error_page_html(PageKind::unreachable, "h", std::nullopt, 0);
    // Without details the label is empty, which tells a page that has nothing technical to show.
    EXPECT_NE(plain.find("data-label=\"\""), std::string::npos);
    TechnicalDetails details{"https://h/?q=<b>", "g-io-error-quark", 39,
                             "refused <script>alert(1)</script>", 0};
    // Longer than the limit whatever its value, so the cut is certain to be needed.
    details.address += std::string(3 * details_length, 'a');
    const std::string page = error_page_html(PageKind::unreachable, "h", std::nullopt, 0, details);
    EXPECT_NE(page.find("data-label=\"Technical details\""), std::string::npos);
    EXPECT_NE(page.find(">g-io-error-quark<"), std::string::npos);
    EXPECT_NE(page.find(">39<"), std::string::npos);
    EXPECT_NE(page.find("refused &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // Searches for the tag together with the message's own text, so a script element belonging to
    // the page would not match.
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    // The beginning of the address survives the cut, and it is escaped like the message.
    EXPECT_NE(page.find("https://h/?q=&lt;b&gt;aaa"), std::string::npos);
    // The address starts with 16 other characters, so one cut to details_length holds fewer than
    // details_length letters a; uncut it would hold three times as many.
    EXPECT_EQ(page.find(std::string(details_length, 'a')), std::string::npos);
}

}  // namespace
}  // namespace morvik::recovery

namespace morvik::recovery {
namespace {

TEST(RedirectLimit, IsToldByWebKitsMessageAndGetsAPageOfItsOwnThatWaits) {
    EXPECT_TRUE(says_redirect_limit("Load cannot follow more than 20 redirections"));
    // The message has to end where WebKit's does; words added after it make it a different one.
    EXPECT_FALSE(says_redirect_limit("Load cannot follow more than 20 redirections, or so"));
    EXPECT_FALSE(says_redirect_limit("Could not connect to 127.0.0.1: Connection refused"));
    EXPECT_FALSE(says_redirect_limit(""));
    // Domain and code are the same in both calls, so the third value alone turns other into
    // redirect_loop.
    EXPECT_EQ(classify({ErrorDomain::other, 0, true}), FailureClass::redirect_loop);
    EXPECT_EQ(classify({ErrorDomain::other, 0, false}), FailureClass::other);
    EXPECT_EQ(page_for_failure(FailureClass::redirect_loop, true, false),
              PageKind::too_many_redirects);
    EXPECT_FALSE(retries_by_itself(PageKind::too_many_redirects));
    // The ordinary cannot_show page keeps its own wording, which names the host in the detail and
    // says nothing of redirects.
    EXPECT_NE(page_text(PageKind::cannot_show, "h")
                  .detail.find("h sent an answer that Morvik cannot show"),
              std::string::npos);
}

}  // namespace
}  // namespace morvik::recovery
