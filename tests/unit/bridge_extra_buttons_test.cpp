/*
 * Checks how native presses and releases of the back and forward buttons become mouse events for
 * the page. A native event goes through translate_button_event, which updates the state kept
 * between events and says whether the event was consumed and what, if anything, to send;
 * extra_button_script then turns that into the script text. The state carries the held extra
 * buttons and the click count from a press to its release, so events must be passed in the order
 * they happened.
 */
#include "bridge/extra_buttons.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace morvik::bridge {
namespace {

using Kind = NativeButtonEvent::Kind;
namespace bits = native_state;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What the page is sent for one native event.
struct Sent {
    std::string type;  // "mousedown" or "mouseup"
    int button;        // the page's button number
    // Follows the browser's bit values: primary 1, secondary 2, middle 4, back 8, forward 16. Back
    // pressed with secondary and middle held is 8 + 2 + 4 = 14.
    unsigned buttons;  // the held-buttons bit set
    int detail;        // the click count
};

// held_after covers the extra buttons alone. A forward press with the primary button down sends 17
// to the page but leaves 16 in the state, as the primary bit comes from the native event.
struct TranslationCase {
    // Also used as the test's name, so it must be unique and made of letters, digits and
    // underscores, as GoogleTest requires.
    std::string name;
    ExtraButtonState before;
    NativeButtonEvent event;
    bool consumed;
    std::optional<Sent> sent;
    unsigned held_after;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const TranslationCase& c, std::ostream* out) {
    *out << c.name;
}

class ExtraButtonTranslation : public testing::TestWithParam<TranslationCase> {};

TEST_P(ExtraButtonTranslation, ButtonHeldButtonsAndClickCountGiveTheScript) {
    const TranslationCase& c = GetParam();
    // The parameter is const and the translation changes the state, so it works on a copy.
    ExtraButtonState state = c.before;
    const ButtonTranslation translation = translate_button_event(state, c.event);
    EXPECT_EQ(translation.consumed, c.consumed);
    EXPECT_EQ(state.held, c.held_after);
    // This must stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(translation.event.has_value(), c.sent.has_value());
    if (!c.sent) return;
    const std::string script = extra_button_script(*translation.event);
    EXPECT_TRUE(contains(script, "const type = \"" + c.sent->type + "\";")) << script;
    EXPECT_TRUE(contains(script, "const button = " + std::to_string(c.sent->button) + ";"));
    EXPECT_TRUE(contains(script, "buttons: " + std::to_string(c.sent->buttons) + ","));
    EXPECT_TRUE(contains(script, "detail: " + std::to_string(c.sent->detail) + ","));
}

NativeButtonEvent native(Kind kind, unsigned button, unsigned state = 0, bool follows = false) {
    return {.kind = kind, .button = button, .state = state, .multiple_press_follows = follows};
}

// A release clears its own bit and repeats the click count of the press before it: from held 24,
// releasing back leaves 24 - 8 = 16. A press announced as the start of a double press is consumed
// but sends nothing and leaves held at 0; the double press that follows sends the mousedown with
// count 2. Buttons other than 8 and 9 are not consumed and leave the state as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtraButtonTranslation,
    testing::Values(
        TranslationCase{
            "back_press", {}, native(Kind::press, 8), true, Sent{"mousedown", 3, 8, 1}, 8},
        TranslationCase{
            "forward_press", {}, native(Kind::press, 9), true, Sent{"mousedown", 4, 16, 1}, 16},
        TranslationCase{"back_release_while_forward_held",
                        {.held = 24, .click_count = 1},
                        native(Kind::release, 8),
                        true,
                        Sent{"mouseup", 3, 16, 1},
                        16},
        TranslationCase{"forward_press_with_primary_held",
                        {},
                        native(Kind::press, 9, bits::button1),
                        true,
                        Sent{"mousedown", 4, 17, 1},
                        16},
        TranslationCase{"back_press_with_secondary_and_middle_held",
                        {},
                        native(Kind::press, 8, bits::button3 | bits::button2),
                        true,
                        Sent{"mousedown", 3, 14, 1},
                        8},
        TranslationCase{"plain_press_ahead_of_a_double_press_sends_nothing",
                        {},
                        native(Kind::press, 8, 0, true),
                        true,
                        std::nullopt,
                        0},
        TranslationCase{
            "double_press", {}, native(Kind::double_press, 8), true, Sent{"mousedown", 3, 8, 2}, 8},
        TranslationCase{"triple_press",
                        {},
                        native(Kind::triple_press, 9),
                        true,
                        Sent{"mousedown", 4, 16, 3},
                        16},
        TranslationCase{"release_after_a_double_press",
                        {.held = 8, .click_count = 2},
                        native(Kind::release, 8),
                        true,
                        Sent{"mouseup", 3, 0, 2},
                        0},
        TranslationCase{"release_after_a_triple_press",
                        {.held = 16, .click_count = 3},
                        native(Kind::release, 9),
                        true,
                        Sent{"mouseup", 4, 0, 3},
                        0},
        TranslationCase{"a_new_single_press_starts_again_at_one",
                        {.held = 0, .click_count = 3},
                        native(Kind::press, 8),
                        true,
                        Sent{"mousedown", 3, 8, 1},
                        8},
        TranslationCase{
            "primary_press_is_left_to_webkit", {}, native(Kind::press, 1), false, std::nullopt, 0},
        TranslationCase{"secondary_double_press_is_left_to_webkit",
                        {},
                        native(Kind::double_press, 3),
                        false,
                        std::nullopt,
                        0},
        TranslationCase{"button_10_is_left_to_webkit",
                        {.held = 8, .click_count = 1},
                        native(Kind::release, 10),
                        false,
                        std::nullopt,
                        8}),
    [](const testing::TestParamInfo<TranslationCase>& param) { return param.param.name; });

// Modifiers are read from each native event and not remembered: the release carries no modifier
// bits, so its page event has none, although the press on the same state had all four.
TEST(ExtraButtonTranslation, ModifiersAndPositionReachTheEvent) {
    ExtraButtonState state;
    NativeButtonEvent event =
        native(Kind::press, 8, bits::control | bits::shift | bits::alt | bits::super);
    event.x = 12.5;
    event.y = 40;
    const auto translation = translate_button_event(state, event);
    ASSERT_TRUE(translation.event);
    EXPECT_TRUE(translation.event->ctrl);
    EXPECT_TRUE(translation.event->shift);
    EXPECT_TRUE(translation.event->alt);
    EXPECT_TRUE(translation.event->super);
    EXPECT_EQ(translation.event->x, 12.5);
    EXPECT_EQ(translation.event->y, 40);

    const auto plain = translate_button_event(state, native(Kind::release, 8));
    ASSERT_TRUE(plain.event);
    EXPECT_FALSE(plain.event->ctrl || plain.event->shift || plain.event->alt || plain.event->super);
}

// The events GDK sends for a triple click of the back button, and the click
// counts the page sees: 1 and 1, 2 and 2, 3 and 3.
TEST(ExtraButtonTranslation, ATripleClickCountsUpAsInABrowser) {
    // The third and sixth events are plain presses with a double or triple press right behind
    // them. They are swallowed, which is how eight native events become six page events.
    const std::vector<NativeButtonEvent> gdk{
        native(Kind::press, 8),        native(Kind::release, 8), native(Kind::press, 8, 0, true),
        native(Kind::double_press, 8), native(Kind::release, 8), native(Kind::press, 8, 0, true),
        native(Kind::triple_press, 8), native(Kind::release, 8),
    };
    // One state runs through the whole loop, because a release takes its count from the press
    // before it.
    ExtraButtonState state;
    std::vector<std::pair<bool, int>> sent;
    for (const auto& event : gdk) {
        const auto translation = translate_button_event(state, event);
        EXPECT_TRUE(translation.consumed);
        if (translation.event)
            sent.emplace_back(translation.event->press, translation.event->click_count);
    }
    EXPECT_EQ(sent, (std::vector<std::pair<bool, int>>{
                        {true, 1}, {false, 1}, {true, 2}, {false, 2}, {true, 3}, {false, 3}}));
    EXPECT_EQ(state.held, 0U);
}

}  // namespace
}  // namespace morvik::bridge
