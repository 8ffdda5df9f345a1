/*
 * Checks the table that turns a key press into a window action. window_action takes the press
 * together with the stage at which it is seen: before the page has it, after the page has had it,
 * or as reported by the page's own listener. Modifiers must match exactly, and a press that fits
 * no entry gives none. A second table, escape_action, picks what Escape does from what is showing
 * at the time.
 */
#include "window_features/window_keys.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace morvik::window_features {
namespace {

using Key = KeyPress::Key;

struct KeyCase {
    std::string name;
    KeyStage stage;
    // Modifiers a case does not name keep their defaults, so {.key = Key::f, .ctrl = true} is
    // Ctrl+F with nothing else held. C++ requires the named fields in order of declaration: key,
    // ctrl, shift, alt, super, repeat.
    KeyPress press;
    WindowAction action;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowKeys : public testing::TestWithParam<KeyCase> {};

// The answer depends on stage and press together, which is why one press appears in several
// tables: F5 reloads at before_page and does nothing at after_page.
TEST_P(WindowKeys, MapEachKeyWithItsModifiersAtItsStageToOneActionOrNone) {
    EXPECT_EQ(window_action(GetParam().stage, GetParam().press), GetParam().action);
}

// Stage of the reload keys, which the window takes ahead of the page.
constexpr auto before = KeyStage::before_page;
// Stage of find, print, close and full screen, which the window takes once the page has had the
// press.
constexpr auto after = KeyStage::after_page;
// Stage of going back and forward. The key comes from key_of_dom_name, and names such as
// "ArrowUp", "Home" or the older "Left" lead to no action even with Alt held. A repeating press
// gives none as well, so holding Alt+Right does not run on through the history.
constexpr auto left = KeyStage::page_left;

// An extra modifier is not ignored. Shift turns Ctrl+G from find_next into find_previous, but
// turns Ctrl+F, Ctrl+P, Ctrl+W and Ctrl+Q into none. F11 and Escape act only when pressed alone.
// The last function supplies each test's name, so names must be unique within one instantiation
// and hold only letters, digits and underscores; the instantiation's own name keeps equal names in
// different tables apart.
INSTANTIATE_TEST_SUITE_P(
    AfterThePage, WindowKeys,
    testing::Values(
        KeyCase{"ctrl_f", after, {.key = Key::f, .ctrl = true}, WindowAction::open_find},
        KeyCase{"ctrl_g", after, {.key = Key::g, .ctrl = true}, WindowAction::find_next},
        KeyCase{"shift_ctrl_g",
                after,
                {.key = Key::g, .ctrl = true, .shift = true},
                WindowAction::find_previous},
        KeyCase{"escape", after, {.key = Key::escape}, WindowAction::close_find},
        KeyCase{"ctrl_p", after, {.key = Key::p, .ctrl = true}, WindowAction::print},
        KeyCase{"ctrl_w", after, {.key = Key::w, .ctrl = true}, WindowAction::close_window},
        KeyCase{"ctrl_q", after, {.key = Key::q, .ctrl = true}, WindowAction::close_window},
        KeyCase{"f11", after, {.key = Key::f11}, WindowAction::toggle_fullscreen},
        // Plain letters are the page's typing.
        KeyCase{"f", after, {.key = Key::f}, WindowAction::none},
        KeyCase{"g", after, {.key = Key::g}, WindowAction::none},
        KeyCase{"shift_p", after, {.key = Key::p, .shift = true}, WindowAction::none},
        KeyCase{"q", after, {.key = Key::q}, WindowAction::none},
        // Other modifiers make other shortcuts, which stay the page's.
        KeyCase{"shift_ctrl_f",
                after,
                {.key = Key::f, .ctrl = true, .shift = true},
                WindowAction::none},
        KeyCase{"shift_ctrl_p",
                after,
                {.key = Key::p, .ctrl = true, .shift = true},
                WindowAction::none},
        KeyCase{"shift_ctrl_w",
                after,
                {.key = Key::w, .ctrl = true, .shift = true},
                WindowAction::none},
        KeyCase{"shift_ctrl_q",
                after,
                {.key = Key::q, .ctrl = true, .shift = true},
                WindowAction::none},
        KeyCase{
            "alt_ctrl_w", after, {.key = Key::w, .ctrl = true, .alt = true}, WindowAction::none},
        KeyCase{"super_ctrl_q",
                after,
                {.key = Key::q, .ctrl = true, .super = true},
                WindowAction::none},
        KeyCase{"alt_f11", after, {.key = Key::f11, .alt = true}, WindowAction::none},
        KeyCase{"ctrl_f11", after, {.key = Key::f11, .ctrl = true}, WindowAction::none},
        KeyCase{"shift_f11", after, {.key = Key::f11, .shift = true}, WindowAction::none},
        KeyCase{"shift_escape", after, {.key = Key::escape, .shift = true}, WindowAction::none},
        KeyCase{"ctrl_escape", after, {.key = Key::escape, .ctrl = true}, WindowAction::none},
        // Zoom keys stay off: they are no window key.
        KeyCase{"ctrl_other", after, {.key = Key::other, .ctrl = true}, WindowAction::none},
        KeyCase{"other", after, {.key = Key::other}, WindowAction::none}),
    [](const testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

// Both reload keys follow one pattern: F5 and Ctrl+R reload, and adding Shift bypasses the cache.
// Ctrl+F5 is not a further spelling of that and gives none, as does R without Ctrl.
INSTANTIATE_TEST_SUITE_P(
    BeforeThePage, WindowKeys,
    testing::Values(
        KeyCase{"f5", before, {.key = Key::f5}, WindowAction::reload},
        KeyCase{"ctrl_r", before, {.key = Key::r, .ctrl = true}, WindowAction::reload},
        KeyCase{"shift_f5",
                before,
                {.key = Key::f5, .shift = true},
                WindowAction::reload_bypassing_cache},
        KeyCase{"ctrl_shift_r",
                before,
                {.key = Key::r, .ctrl = true, .shift = true},
                WindowAction::reload_bypassing_cache},
        KeyCase{"r", before, {.key = Key::r}, WindowAction::none},
        KeyCase{"shift_r", before, {.key = Key::r, .shift = true}, WindowAction::none},
        KeyCase{"ctrl_f5", before, {.key = Key::f5, .ctrl = true}, WindowAction::none},
        KeyCase{"alt_f5", before, {.key = Key::f5, .alt = true}, WindowAction::none},
        KeyCase{
            "alt_ctrl_r", before, {.key = Key::r, .ctrl = true, .alt = true}, WindowAction::none},
        KeyCase{"super_ctrl_r",
                before,
                {.key = Key::r, .ctrl = true, .super = true},
                WindowAction::none},
        KeyCase{"ctrl_other", before, {.key = Key::other, .ctrl = true}, WindowAction::none}),
    [](const testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

// The page's listener reports DOM key names; only the arrows are keys here.
INSTANTIATE_TEST_SUITE_P(
    LeftByThePage, WindowKeys,
    testing::Values(
        KeyCase{"alt_left",
                left,
                {.key = key_of_dom_name("ArrowLeft"), .alt = true},
                WindowAction::go_back},
        KeyCase{"alt_right",
                left,
                {.key = key_of_dom_name("ArrowRight"), .alt = true},
                WindowAction::go_forward},
        KeyCase{"left", left, {.key = key_of_dom_name("ArrowLeft")}, WindowAction::none},
        KeyCase{"alt_right_repeating",
                left,
                {.key = key_of_dom_name("ArrowRight"), .alt = true, .repeat = true},
                WindowAction::none},
        KeyCase{"ctrl_alt_left",
                left,
                {.key = key_of_dom_name("ArrowLeft"), .ctrl = true, .alt = true},
                WindowAction::none},
        KeyCase{"shift_alt_left",
                left,
                {.key = key_of_dom_name("ArrowLeft"), .shift = true, .alt = true},
                WindowAction::none},
        KeyCase{"meta_alt_right",
                left,
                {.key = key_of_dom_name("ArrowRight"), .alt = true, .super = true},
                WindowAction::none},
        KeyCase{
            "alt_up", left, {.key = key_of_dom_name("ArrowUp"), .alt = true}, WindowAction::none},
        KeyCase{"alt_left_old_name",
                left,
                {.key = key_of_dom_name("Left"), .alt = true},
                WindowAction::none},
        KeyCase{
            "alt_home", left, {.key = key_of_dom_name("Home"), .alt = true}, WindowAction::none}),
    [](const testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

// A key acts at its own stage only: a reload key the page let go is not
// taken again after it, and a find key is never taken from the page before
// it had the press.
INSTANTIATE_TEST_SUITE_P(
    AtAnotherStage, WindowKeys,
    testing::Values(
        KeyCase{"f5_after", after, {.key = Key::f5}, WindowAction::none},
        KeyCase{"ctrl_r_after", after, {.key = Key::r, .ctrl = true}, WindowAction::none},
        KeyCase{"ctrl_f_before", before, {.key = Key::f, .ctrl = true}, WindowAction::none},
        KeyCase{"escape_before", before, {.key = Key::escape}, WindowAction::none},
        KeyCase{"ctrl_w_left", left, {.key = Key::w, .ctrl = true}, WindowAction::none},
        KeyCase{"alt_left_after", after, {.key = Key::arrow_left, .alt = true}, WindowAction::none},
        KeyCase{"alt_right_before",
                before,
                {.key = Key::arrow_right, .alt = true},
                WindowAction::none}),
    [](const testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

// The two flags sit side by side and have the same type, so swapping them in a case would still
// compile: the find bar comes first, full screen second.
struct EscapeCase {
    bool find_bar_open;
    bool fullscreen;
    EscapeAction action;
};

class EscapeKey : public testing::TestWithParam<EscapeCase> {};

// Both flags are passed in, so the choice can be tested without a window.
TEST_P(EscapeKey, ClosesTheFindBarFirstThenLeavesFullScreen) {
    EXPECT_EQ(escape_action(GetParam().find_bar_open, GetParam().fullscreen), GetParam().action);
}

// With the find bar open in full screen, one Escape does one thing. The first press sees {true,
// true} and closes the bar; the next sees {false, true} and leaves full screen. With neither
// showing, the answer is none.
INSTANTIATE_TEST_SUITE_P(WhatShows, EscapeKey,
                         testing::Values(EscapeCase{false, false, EscapeAction::none},
                                         EscapeCase{true, false, EscapeAction::close_find},
                                         EscapeCase{true, true, EscapeAction::close_find},
                                         EscapeCase{false, true, EscapeAction::leave_fullscreen}));

}  // namespace
}  // namespace morvik::window_features
