#include "window_features/window_keys.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace morvik::window_features {
namespace {

using Key = KeyPress::Key;

struct KeyCase {
    std::string name;
    KeyPress press;
    WindowAction action;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(WindowKeys, MapEachKeyWithItsModifiersToOneActionOrNone) {
    EXPECT_EQ(window_action(GetParam().press), GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowKeys,
    testing::Values(
        KeyCase{"ctrl_f", {.key = Key::f, .ctrl = true}, WindowAction::open_find},
        KeyCase{"ctrl_g", {.key = Key::g, .ctrl = true}, WindowAction::find_next},
        KeyCase{"shift_ctrl_g",
                {.key = Key::g, .ctrl = true, .shift = true},
                WindowAction::find_previous},
        KeyCase{"escape", {.key = Key::escape}, WindowAction::close_find},
        KeyCase{"ctrl_p", {.key = Key::p, .ctrl = true}, WindowAction::print},
        KeyCase{"ctrl_w", {.key = Key::w, .ctrl = true}, WindowAction::close_window},
        KeyCase{"ctrl_q", {.key = Key::q, .ctrl = true}, WindowAction::close_window},
        KeyCase{"f11", {.key = Key::f11}, WindowAction::toggle_fullscreen},
        // Plain letters are the page's typing.
        KeyCase{"f", {.key = Key::f}, WindowAction::none},
        KeyCase{"g", {.key = Key::g}, WindowAction::none},
        KeyCase{"shift_p", {.key = Key::p, .shift = true}, WindowAction::none},
        KeyCase{"q", {.key = Key::q}, WindowAction::none},
        // Other modifiers make other shortcuts, which stay the page's.
        KeyCase{"shift_ctrl_f", {.key = Key::f, .ctrl = true, .shift = true}, WindowAction::none},
        KeyCase{"shift_ctrl_p", {.key = Key::p, .ctrl = true, .shift = true}, WindowAction::none},
        KeyCase{"shift_ctrl_w", {.key = Key::w, .ctrl = true, .shift = true}, WindowAction::none},
        KeyCase{"shift_ctrl_q", {.key = Key::q, .ctrl = true, .shift = true}, WindowAction::none},
        KeyCase{"alt_ctrl_w", {.key = Key::w, .ctrl = true, .alt = true}, WindowAction::none},
        KeyCase{"super_ctrl_q", {.key = Key::q, .ctrl = true, .super = true}, WindowAction::none},
        KeyCase{"alt_f11", {.key = Key::f11, .alt = true}, WindowAction::none},
        KeyCase{"ctrl_f11", {.key = Key::f11, .ctrl = true}, WindowAction::none},
        KeyCase{"shift_f11", {.key = Key::f11, .shift = true}, WindowAction::none},
        KeyCase{"shift_escape", {.key = Key::escape, .shift = true}, WindowAction::none},
        KeyCase{"ctrl_escape", {.key = Key::escape, .ctrl = true}, WindowAction::none},
        // Zoom keys stay off: they are no window key.
        KeyCase{"ctrl_other", {.key = Key::other, .ctrl = true}, WindowAction::none},
        KeyCase{"other", {.key = Key::other}, WindowAction::none}),
    [](const testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

}  // namespace
}  // namespace morvik::window_features
