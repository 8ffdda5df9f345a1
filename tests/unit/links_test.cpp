/*
 * Checks what becomes of an address that a page or the context menu wants opened: it stays, goes
 * to a program, is asked about, refused or ignored, or has no program. decide_handoff settles this
 * from the request, the address, the gesture and a function that knows the desktop's schemes.
 * decide_page_request adds the user's activation, which a page's request uses up if it acts.
 * may_hand_over holds back addresses that a program could read as an option. The rest covers the
 * bar's texts, the menu items and the link preview. Times are passed in, so no test has to wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <string_view>

#include "links/context_menu.hpp"
#include "links/handoff.hpp"
#include "links/link_preview.hpp"

namespace morvik::links {
namespace {

// --- Addresses that leave Morvik ----------------------------------------------

// The schemes this test's desktop has a program for.
bool desktop_has(std::string_view scheme) {
    // Schemes such as file, data and javascript are listed although they must not leave: if they
    // stay or are ignored, it is not for want of a program. The names are compared exactly, so the
    // row with "MAILTO:" passes only if the scheme is asked about in lower case.
    static const std::set<std::string_view> handled{"http",  "https", "mailto", "tel",
                                                    "file",  "data",  "about",  "javascript",
                                                    "ghelp", "ssh",   "evil"};
    return handled.contains(scheme);
}

// One call of decide_handoff and its outcome. gesture says whether the request came from something
// the user did, which a menu item does not need.
struct HandoffCase {
    Request request;
    std::string uri;
    bool gesture;
    Handoff expected;
};

class DecideHandoff : public testing::TestWithParam<HandoffCase> {};

TEST_P(DecideHandoff, OnlyAUsersGestureSendsAnAddressElsewhere) {
    const auto& c = GetParam();
    EXPECT_EQ(decide_handoff(c.request, c.uri, c.gesture, desktop_has), c.expected)
        << c.uri << (c.gesture ? " with" : " without") << " a gesture";
}

constexpr auto nav = Request::navigation;
constexpr auto win = Request::new_window;
constexpr auto menu = Request::menu;

INSTANTIATE_TEST_SUITE_P(
    Navigations, DecideHandoff,
    testing::Values(
        // http(s) stays in the window, whoever started it (single sign-on).
        HandoffCase{nav, "https://sso.example/login", true, Handoff::stay},
        HandoffCase{nav, "http://127.0.0.1:8000/", false, Handoff::stay},
        // Schemes the web view cannot show go to their program after a click.
        HandoffCase{nav, "mailto:someone@example.com", true, Handoff::hand_off},
        HandoffCase{nav, "MAILTO:someone@example.com", true, Handoff::hand_off},
        HandoffCase{nav, "tel:+4930123", true, Handoff::hand_off},
        // ... never from a timer or a load, and never replace the page.
        HandoffCase{nav, "mailto:someone@example.com", false, Handoff::ignore},
        HandoffCase{nav, "tel:+4930123", false, Handoff::ignore},
        HandoffCase{nav, "unknown-scheme:x", false, Handoff::ignore},
        HandoffCase{nav, "unknown-scheme:x", true, Handoff::no_program},
        // Any other program is asked about first; the page chooses the
        // address, and the desktop chooses what takes it.
        HandoffCase{nav, "ghelp:///etc/passwd", true, Handoff::ask},
        HandoffCase{nav, "evil://iframe-1", true, Handoff::ask},
        HandoffCase{nav, "ssh://host/", true, Handoff::ask},
        HandoffCase{nav, "ghelp:///etc/passwd", false, Handoff::ignore},
        // An address a program could read as an option goes nowhere.
        HandoffCase{nav, "ssh://-oProxyCommand=x@host/", true, Handoff::refuse},
        HandoffCase{nav, "mailto:-oQueueDirectory=/tmp", true, Handoff::refuse},
        HandoffCase{nav, "ssh://-oProxyCommand=x@host/", false, Handoff::ignore},
        // The web view's own schemes and the bridge's never leave it.
        HandoffCase{nav, "file:///etc/passwd", true, Handoff::stay},
        HandoffCase{nav, "data:text/html,hi", true, Handoff::stay},
        HandoffCase{nav, "javascript:alert(1)", true, Handoff::stay},
        HandoffCase{nav, "blob:http://h/1b4e", true, Handoff::stay},
        HandoffCase{nav, "about:blank", true, Handoff::stay},
        HandoffCase{nav, "corva://localhost/index.html", true, Handoff::stay},
        HandoffCase{nav, "ipc://localhost/plugin%3Awindow%7Ctitle", true, Handoff::stay},
        HandoffCase{nav, "webkit-pdfjs-viewer://pdfjs/web/viewer.html", false, Handoff::stay},
        HandoffCase{nav, "not a url", true, Handoff::stay}));

// A new window has no place to stay in: http and https go to the desktop, and the schemes that
// stay in a navigation are ignored here. "evil:%2Dx" is refused because %2D is an escaped dash.
INSTANTIATE_TEST_SUITE_P(
    NewWindows, DecideHandoff,
    testing::Values(HandoffCase{win, "https://example.com/help", true, Handoff::hand_off},
                    HandoffCase{win, "http://127.0.0.1:8000/basic", true, Handoff::hand_off},
                    HandoffCase{win, "mailto:someone@example.com", true, Handoff::hand_off},
                    HandoffCase{win, "unknown-scheme:x", true, Handoff::no_program},
                    HandoffCase{win, "evil://x", true, Handoff::ask},
                    HandoffCase{win, "evil://x", false, Handoff::ignore},
                    HandoffCase{win, "tel:+4930123", true, Handoff::hand_off},
                    HandoffCase{win, "evil:%2Dx", true, Handoff::refuse},
                    HandoffCase{win, "https://example.com/help", false, Handoff::ignore},
                    HandoffCase{win, "mailto:someone@example.com", false, Handoff::ignore},
                    HandoffCase{win, "file:///etc/passwd", true, Handoff::ignore},
                    HandoffCase{win, "data:text/html,hi", true, Handoff::ignore},
                    HandoffCase{win, "javascript:alert(1)", true, Handoff::ignore},
                    HandoffCase{win, "blob:http://h/1b4e", true, Handoff::ignore},
                    HandoffCase{win, "about:blank", true, Handoff::ignore},
                    HandoffCase{win, "corva://localhost/", true, Handoff::ignore},
                    HandoffCase{win, "ipc://localhost/x", true, Handoff::ignore},
                    HandoffCase{win, "", true, Handoff::ignore}));

// Choosing the item is the user's act, so these rows pass no gesture and still get an outcome. The
// other rules hold as before: a dash at the front is refused, and the web view's own schemes are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    MenuItems, DecideHandoff,
    testing::Values(HandoffCase{menu, "https://example.com/", false, Handoff::hand_off},
                    HandoffCase{menu, "mailto:a@b", false, Handoff::hand_off},
                    HandoffCase{menu, "unknown-scheme:x", false, Handoff::no_program},
                    HandoffCase{menu, "evil://x", false, Handoff::ask},
                    HandoffCase{menu, "ssh://-oProxyCommand=x@host/", false, Handoff::refuse},
                    HandoffCase{menu, "file:///etc/passwd", false, Handoff::ignore},
                    HandoffCase{menu, "data:text/plain,x", false, Handoff::ignore}));

// The recorder says yes to every scheme it is asked about, so the set holds exactly the questions
// put to the desktop. http and https need none even for a new window, where they are handed off
// without a lookup.
TEST(DecideHandoff, AsksTheDesktopOnlyAboutSchemesThatCouldLeave) {
    std::set<std::string> asked;
    auto record = [&](std::string_view scheme) {
        asked.insert(std::string(scheme));
        return true;
    };
    // Five addresses, two kinds of request and both values of gesture make twenty calls. Only what
    // was asked matters here, so the outcomes are thrown away.
    for (auto uri : {"https://a/", "file:///x", "about:blank", "data:,x", "mailto:a@b"})
        for (auto request : {nav, win})
            for (bool gesture : {false, true}) (void)decide_handoff(request, uri, gesture, record);
    EXPECT_EQ(asked, (std::set<std::string>{"mailto"}));
}

// --- What a program may get as its argument --------------------------------------

struct AddressCase {
    std::string uri;
    // True if the address may be passed to a program as its argument.
    bool may;
};

class MayHandOver : public testing::TestWithParam<AddressCase> {};

TEST_P(MayHandOver, NoAddressThatAProgramCouldReadAsAnOption) {
    EXPECT_EQ(may_hand_over(GetParam().uri), GetParam().may) << GetParam().uri;
}

// Slashes, blanks, user names and percent escapes in front do not hide a dash:
// "ssh:/%2F-oProxyCommand=x" reads as two slashes and then "-o". This holds for http too. An
// escape cut short, as in "evil:%2", does no harm to the answer, and text without a scheme is
// turned down.
INSTANTIATE_TEST_SUITE_P(
    Spellings, MayHandOver,
    testing::Values(
        AddressCase{"ssh://-oProxyCommand=touch%20x@host/", false},
        AddressCase{"ssh:-oProxyCommand=x", false}, AddressCase{"ssh:///-oProxyCommand=x", false},
        AddressCase{"ssh://%2DoProxyCommand=x@host/", false},
        AddressCase{"ssh://%2doProxyCommand=x@host/", false},
        AddressCase{"ssh:/%2F-oProxyCommand=x", false},
        AddressCase{"ssh://user@-oProxyCommand=x/", false}, AddressCase{"evil:%20-x", false},
        AddressCase{"SSH://-o", false}, AddressCase{"  mailto:-x", false},
        AddressCase{"http://-x.example/", false},
        // A dash further on is any address's own.
        AddressCase{"ssh://user@host/-oProxyCommand", true},
        AddressCase{"ssh://user-name@host/", true},
        AddressCase{"mailto:first-last@example.com", true}, AddressCase{"tel:+49-30-123456", true},
        AddressCase{"smb://host/share/a-b", true}, AddressCase{"evil:%2", true},
        AddressCase{"https://example.com/help?a=-b", true}, AddressCase{"not a url", false}));

// The limit itself is still allowed. The base is 21 bytes long, so filling up with longest_address
// - 21 letters hits the limit exactly, and one more goes over it. The last check adds
// longest_address letters to the base and shows that decide_handoff refuses an https address it
// would otherwise hand off.
TEST(MayHandOver, NotAnAddressLongerThanOneArgumentShouldBe) {
    const std::string base = "https://example.com/?";
    EXPECT_TRUE(may_hand_over(base + std::string(longest_address - base.size(), 'a')));
    EXPECT_FALSE(may_hand_over(base + std::string(longest_address - base.size() + 1, 'a')));
    EXPECT_EQ(decide_handoff(win, base + std::string(longest_address, 'a'), true, desktop_has),
              Handoff::refuse);
}

// --- One activation, one hand-off -------------------------------------------------

using activation::Clock;
using activation::Input;
using activation::UserActivation;
using namespace std::chrono_literals;

// A fixed moment that the tests count from, an hour after the clock's epoch and so different from
// a default time_point.
const Clock::time_point t0 = Clock::time_point{} + 1h;

// Gives an activation that has seen one button press, at the given time and not yet used.
UserActivation clicked_at(Clock::time_point when) {
    UserActivation activation;
    activation.note({.kind = Input::Kind::button_press}, when);
    return activation;
}

// A single click must not let a page open one program after another. The first request gets its
// question and uses the click up; the nineteen after it are ignored, as are requests for new
// windows, whatever their scheme.
TEST(DecidePageRequest, OneActivationSetsOffTheFirstRequestAndNoneAfter) {
    auto activation = clicked_at(t0);
    EXPECT_EQ(decide_page_request(nav, "evil://iframe-0", true, activation, t0 + 5ms, desktop_has),
              Handoff::ask);
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(decide_page_request(nav, "evil://iframe-" + std::to_string(i), true, activation,
                                      t0 + 6ms, desktop_has),
                  Handoff::ignore)
            << i;
    for (auto uri : {"https://example.com/", "mailto:a@b", "unknown-scheme:x"})
        EXPECT_EQ(decide_page_request(win, uri, true, activation, t0 + 7ms, desktop_has),
                  Handoff::ignore)
            << uri;
    // The user's next click is a new activation.
    activation.note({.kind = Input::Kind::button_press}, t0 + 2s);
    // Only 1 ms after the second press, and the same address that was ignored above is handed off:
    // the new press brought the right back.
    EXPECT_EQ(decide_page_request(win, "https://example.com/", true, activation, t0 + 2s + 1ms,
                                  desktop_has),
              Handoff::hand_off);
}

TEST(DecidePageRequest, EveryOutcomeThatActsUsesTheActivationUp) {
    // These addresses cover each outcome that acts: two are handed off, then one each is asked
    // about, has no program and is refused. A refusal uses the click up as well, so a page cannot
    // go on trying other spellings with it.
    for (auto uri : {"https://example.com/", "mailto:a@b", "evil://x", "unknown-scheme:x",
                     "ssh://-oProxyCommand=x@host/"}) {
        // Made anew for each address, as the request before has used up the last one.
        auto activation = clicked_at(t0);
        EXPECT_NE(decide_page_request(win, uri, true, activation, t0 + 1ms, desktop_has),
                  Handoff::ignore)
            << uri;
        // The time is not the reason for this: the test above still gets its question 5 ms after a
        // press. The activation is gone because it was used.
        EXPECT_FALSE(activation.live(t0 + 2ms)) << uri;
    }
}

// All three requests share one activation, so the check at the end covers them together. The menu
// request gets its question without touching it, because a menu item does not draw on the page's
// activation.
TEST(DecidePageRequest, WhatStaysOrIsIgnoredLeavesTheActivation) {
    auto activation = clicked_at(t0);
    EXPECT_EQ(decide_page_request(nav, "https://sso.example/", true, activation, t0, desktop_has),
              Handoff::stay);
    EXPECT_EQ(decide_page_request(win, "data:,x", true, activation, t0, desktop_has),
              Handoff::ignore);
    EXPECT_EQ(decide_page_request(menu, "evil://x", false, activation, t0, desktop_has),
              Handoff::ask);
    // Had any of the requests above used the click up, this would be false, and a page's next real
    // request would be lost.
    EXPECT_TRUE(activation.live(t0 + 1ms));
}

TEST(DecidePageRequest, NeedsBothThePagesGestureAndMorviksActivation) {
    // WebKit's gesture without a press Morvik saw (a modifier alone).
    UserActivation shift;
    // A modifier key on its own is no activation, so the page's claim of a gesture is not enough
    // here.
    shift.note({.kind = Input::Kind::key_press, .modifier_key = true}, t0);
    EXPECT_EQ(decide_page_request(win, "https://example.com/", true, shift, t0, desktop_has),
              Handoff::ignore);
    // A press, but the page's request came from no gesture of its own.
    auto activation = clicked_at(t0);
    EXPECT_EQ(decide_page_request(win, "https://example.com/", false, activation, t0, desktop_has),
              Handoff::ignore);
    // The request without a gesture left the activation in place. The next one therefore fails for
    // its time alone, 1 ms past the lifetime.
    EXPECT_TRUE(activation.live(t0));
    // A timer long after the press.
    EXPECT_EQ(decide_page_request(win, "https://example.com/", true, activation,
                                  t0 + activation::lifetime + 1ms, desktop_has),
              Handoff::ignore);
}

// --- What the bar says ---------------------------------------------------------

TEST(OpenQuestion, NamesTheProgram) {
    EXPECT_EQ(open_question("Help"), "Open this link with Help?");
}

// The limit counts characters, not bytes, and the ellipsis comes on top of it. Four two-byte
// letters cut to 2 keep four bytes and gain the ellipsis. With a limit of 0 an empty text stays
// empty, and any other shrinks to the ellipsis alone.
TEST(Shortened, CutsWholeCharactersAndSaysSo) {
    EXPECT_EQ(shortened("abc", 3), "abc");
    EXPECT_EQ(shortened("abcd", 3), "abc\u2026");
    EXPECT_EQ(shortened("\u00e9\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9\u2026");
    EXPECT_EQ(shortened("", 0), "");
    EXPECT_EQ(shortened("a", 0), "\u2026");
}

TEST(NoProgramText, NamesTheScheme) {
    // The colon goes inside the quotation marks, so the user sees the scheme the way an address
    // begins.
    EXPECT_EQ(no_program_text("zoommtg"),
              "No program on this computer opens \u201czoommtg:\u201d addresses.");
}

// --- Context-menu items ---------------------------------------------------------

struct MenuCase {
    // The item as WebKit's menu offers it, the address it would act on, and what is to become of
    // it: kept, handed off, downloaded or removed.
    MenuItem item;
    std::string uri;
    MenuFate expected;
};

class MenuFates : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuFates, LeaveNoItemThatDoesNothing) {
    EXPECT_EQ(menu_fate(GetParam().item, GetParam().uri), GetParam().expected) << GetParam().uri;
}

// The same address can fare differently by item: "mailto:a@b" is handed off from open_link but
// removed from the new-window item, so the menu does not offer it twice. Downloads take data and
// blob addresses too, which the new-window items cannot open; with an empty address either kind is
// removed.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuFates,
    testing::Values(
        MenuCase{MenuItem::open_link, "https://h/page", MenuFate::keep},
        MenuCase{MenuItem::open_link, "mailto:a@b", MenuFate::hand_off},
        MenuCase{MenuItem::open_link, "javascript:void(0)", MenuFate::keep},
        MenuCase{MenuItem::open_link_in_new_window, "https://h/page", MenuFate::hand_off},
        MenuCase{MenuItem::open_link_in_new_window, "http://h/page", MenuFate::hand_off},
        MenuCase{MenuItem::open_link_in_new_window, "mailto:a@b", MenuFate::remove},
        MenuCase{MenuItem::open_link_in_new_window, "javascript:void(0)", MenuFate::remove},
        MenuCase{MenuItem::open_image_in_new_window, "https://h/a.png", MenuFate::hand_off},
        MenuCase{MenuItem::open_image_in_new_window, "data:image/png;base64,AA", MenuFate::remove},
        MenuCase{MenuItem::open_video_in_new_window, "blob:https://h/1", MenuFate::remove},
        MenuCase{MenuItem::open_audio_in_new_window, "https://h/a.ogg", MenuFate::hand_off},
        MenuCase{MenuItem::open_frame_in_new_window, "", MenuFate::remove},
        MenuCase{MenuItem::download_link, "https://h/report.csv", MenuFate::download},
        MenuCase{MenuItem::download_image, "data:image/png;base64,AA", MenuFate::download},
        MenuCase{MenuItem::download_video, "blob:https://h/1", MenuFate::download},
        MenuCase{MenuItem::download_audio, "", MenuFate::remove},
        MenuCase{MenuItem::inspect_element, "", MenuFate::remove},
        MenuCase{MenuItem::ignore_spelling, "", MenuFate::remove},
        MenuCase{MenuItem::learn_spelling, "", MenuFate::remove},
        MenuCase{MenuItem::no_guesses_found, "", MenuFate::remove},
        MenuCase{MenuItem::other, "", MenuFate::keep}));

// A null label means that the item keeps the one it has, so callers must check for it before using
// the text.
TEST(MenuLabels, NameTheNewWindowItemsForTheBrowserTheyOpenAndKeepTheRest) {
    EXPECT_STREQ(menu_label(MenuItem::open_link_in_new_window), "Open Link in Browser");
    EXPECT_STREQ(menu_label(MenuItem::open_image_in_new_window), "Open Image in Browser");
    EXPECT_STREQ(menu_label(MenuItem::open_video_in_new_window), "Open Video in Browser");
    EXPECT_STREQ(menu_label(MenuItem::open_audio_in_new_window), "Open Audio in Browser");
    for (auto item : {MenuItem::open_link, MenuItem::download_link, MenuItem::other})
        EXPECT_EQ(menu_label(item), nullptr);
}

}  // namespace
}  // namespace morvik::links

// --- The link preview ---------------------------------------------------------

namespace morvik::links {
namespace {

struct PreviewCase {
    std::string uri;
    // The text to show; "" means that there is nothing to show.
    std::string shown;
};

class LinkPreview : public testing::TestWithParam<PreviewCase> {};

TEST_P(LinkPreview, ShowsTheAddressButNotAScriptOrNothing) {
    EXPECT_EQ(link_preview(GetParam().uri), GetParam().shown);
}

// The script scheme is recognised in any letter case, as "JavaScript:alert(1)" shows. Text that is
// no address gives the same empty result as no link at all.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkPreview,
    testing::Values(PreviewCase{"https://dashboard.example.com/reports?week=52",
                                "https://dashboard.example.com/reports?week=52"},
                    PreviewCase{"mailto:team@example.com", "mailto:team@example.com"},
                    PreviewCase{"javascript:void(0)", ""}, PreviewCase{"JavaScript:alert(1)", ""},
                    PreviewCase{"", ""}, PreviewCase{"not an address", ""}));

TEST(LinkPreview, ALongAddressIsCutWithAnEllipsisAndNoBrokenCharacter) {
    // Two-byte characters from the start, so that the cut falls inside one.
    std::string uri = "https://example.com/";
    while (uri.size() < preview_length + 100) uri += "\u00e9";
    // The address is now at least 100 bytes over the limit, so it has to be cut.
    const std::string shown = link_preview(uri);
    // preview_length counts bytes, unlike the limit of shortened; the ellipsis may add its three
    // bytes to it.
    EXPECT_LE(shown.size(), preview_length + std::string("\u2026").size());
    // The last letter has to be whole. If the cut left only the first of its two bytes, the text
    // before the ellipsis would not match.
    EXPECT_TRUE(shown.ends_with("\u00e9\u2026")) << shown.substr(shown.size() - 8);
    // The fixed start of the address is 20 bytes long and must come through untouched, since the
    // cut is made at the end.
    EXPECT_EQ(shown.substr(0, 20), "https://example.com/");
}

}  // namespace
}  // namespace morvik::links
