/*
 * Feeds JSON text to parse_window_options and checks the resulting WindowConfig or the exact error
 * text. Most tests go through two helpers, one expecting success and one expecting failure, and
 * tables cover the aliases, addresses, colours and wrong types. The rules they fix are that each
 * field has a configuration name and may have aliases, that unknown or repeated fields are
 * refused, and that fields left out keep their defaults. The last test enters by
 * window_config_from_json, with a value built in code instead of text.
 */
#include "context/window_options.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace morvik::context {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// On an unexpected failure this records the error and returns a default config, so the calling
// test runs on and reports its own mismatches instead of reading a missing value.
WindowConfig parsed_ok(const std::string& text) {
    auto config = parse_window_options(text);
    EXPECT_TRUE(config) << text << "\n  -> " << config.error();
    return config ? *config : WindowConfig{};
}

// On an unexpected success this returns an empty string, so a caller's comparison with a message
// fails as well.
std::string parse_error(const std::string& text) {
    auto config = parse_window_options(text);
    EXPECT_FALSE(config) << text;
    return config ? std::string() : config.error();
}

TEST(WindowOptions, OnlyALabelGivesEveryDefault) {
    WindowConfig config = parsed_ok(R"({"label": "second"})");
    EXPECT_EQ(config.label, "second");
    EXPECT_EQ(config.width, 800);
    EXPECT_EQ(config.height, 600);
    EXPECT_EQ(config.title, "Corva App");
    EXPECT_EQ(config.url, WindowUrl{AppPath{"index.html"}});

    WindowConfig expected;
    expected.label = "second";
    // Comparing whole entries catches a change in a field that nobody lists by name. Since both
    // sides are now equal, the checks on expected below also describe the parsed entry.
    EXPECT_EQ(config, expected) << "every other field keeps its default";
    EXPECT_TRUE(expected.create && expected.drag_drop_enabled && expected.resizable &&
                expected.maximizable && expected.minimizable && expected.closable &&
                expected.focus && expected.focusable && expected.visible && expected.decorations &&
                expected.shadow && expected.allow_link_preview);
    EXPECT_FALSE(expected.center || expected.fullscreen || expected.transparent ||
                 expected.maximized || expected.always_on_bottom || expected.always_on_top ||
                 expected.visible_on_all_workspaces || expected.content_protected ||
                 expected.skip_taskbar || expected.hidden_title || expected.accept_first_mouse ||
                 expected.incognito || expected.zoom_hotkeys_enabled ||
                 expected.browser_extensions_enabled || expected.use_https_scheme ||
                 expected.javascript_disabled || expected.disable_input_accessory_view);
    EXPECT_EQ(expected.title_bar_style, TitleBarStyle::visible);
    EXPECT_EQ(expected.scroll_bar_style, ScrollBarStyle::standard);
    // These fields are optional, so false here means that no value is set. For devtools that
    // differs from an explicit false.
    EXPECT_FALSE(expected.devtools || expected.prevent_overflow || expected.background_color ||
                 expected.data_store_identifier || expected.proxy_url || expected.theme);
}

TEST(WindowOptions, EmptyObjectIsTheMainLabel) {
    EXPECT_EQ(parsed_ok("{}"), WindowConfig{});
    EXPECT_EQ(WindowConfig{}.label, "main");
}

// Every alias and its configuration name set the same field, with a value
// that differs from the default.
struct AliasCase {
    // The value is raw JSON pasted after the colon, so string samples carry their own quotes, as
    // in R"("agent/1")".
    const char* name;
    const char* alias;
    const char* value;
};

class WindowOptionAlias : public testing::TestWithParam<AliasCase> {};

// Parses the same value under both spellings and compares the whole entries, so an alias that also
// touched another field would show up.
TEST_P(WindowOptionAlias, SetsTheSameFieldAsItsName) {
    const auto& c = GetParam();
    WindowConfig by_name = parsed_ok(std::string("{\"") + c.name + "\": " + c.value + "}");
    WindowConfig by_alias = parsed_ok(std::string("{\"") + c.alias + "\": " + c.value + "}");
    EXPECT_EQ(by_name, by_alias);
    // Without this, a sample equal to the default would pass even if both spellings were accepted
    // and then ignored.
    EXPECT_NE(by_name, WindowConfig{}) << "the sample value must change the entry";
}

// disableInputAccessoryView has two rows because it has two aliases, one with hyphens and one with
// underscores. A new alias needs a row here as well as a higher count in the test of accepted
// names.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowOptionAlias,
    testing::Values(
        AliasCase{"userAgent", "user-agent", R"("agent/1")"},
        AliasCase{"dragDropEnabled", "drag-drop-enabled", "false"},
        AliasCase{"minWidth", "min-width", "300"}, AliasCase{"minHeight", "min-height", "200"},
        AliasCase{"maxWidth", "max-width", "1900.5"}, AliasCase{"maxHeight", "max-height", "1000"},
        AliasCase{"preventOverflow", "prevent-overflow", "true"},
        AliasCase{"alwaysOnBottom", "always-on-bottom", "true"},
        AliasCase{"alwaysOnTop", "always-on-top", "true"},
        AliasCase{"visibleOnAllWorkspaces", "visible-on-all-workspaces", "true"},
        AliasCase{"contentProtected", "content-protected", "true"},
        AliasCase{"skipTaskbar", "skip-taskbar", "true"},
        AliasCase{"titleBarStyle", "title-bar-style", R"("overlay")"},
        AliasCase{"trafficLightPosition", "traffic-light-position", R"({"x": 10, "y": 12.5})"},
        AliasCase{"hiddenTitle", "hidden-title", "true"},
        AliasCase{"acceptFirstMouse", "accept-first-mouse", "true"},
        AliasCase{"tabbingIdentifier", "tabbing-identifier", R"("tabs")"},
        AliasCase{"additionalBrowserArgs", "additional-browser-args", R"("--x")"},
        AliasCase{"windowEffects", "window-effects", R"({"effects": ["blur"]})"},
        AliasCase{"proxyUrl", "proxy-url", R"("http://127.0.0.1:3128")"},
        AliasCase{"zoomHotkeysEnabled", "zoom-hotkeys-enabled", "true"},
        AliasCase{"browserExtensionsEnabled", "browser-extensions-enabled", "true"},
        AliasCase{"useHttpsScheme", "use-https-scheme", "true"},
        AliasCase{"backgroundColor", "background-color", R"("#102030")"},
        AliasCase{"backgroundThrottling", "background-throttling", R"("suspend")"},
        AliasCase{"javascriptDisabled", "javascript-disabled", "true"},
        AliasCase{"allowLinkPreview", "allow-link-preview", "false"},
        AliasCase{"disableInputAccessoryView", "disable-input-accessory-view", "true"},
        AliasCase{"disableInputAccessoryView", "disable_input_accessory_view", "true"},
        AliasCase{"dataDirectory", "data-directory", R"("/tmp/morvik-data")"},
        AliasCase{"dataStoreIdentifier", "data-store-identifier",
                  "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]"},
        AliasCase{"scrollBarStyle", "scroll-bar-style", R"("fluentOverlay")"}));

TEST(WindowOptions, MinWidthAliasSetsMinWidth) {
    EXPECT_EQ(parsed_ok(R"({"min-width": 320})").min_width, 320.0);
    EXPECT_EQ(parsed_ok(R"({"minWidth": 320})").min_width, 320.0);
}

// The count includes aliases, since each spelling is an entry of its own in the list. The first
// and last names are pinned because the list's order shows up in the unknown-field message.
TEST(WindowOptions, AcceptedNamesAreTheEightyNineOfTheEntryTable) {
    auto names = window_option_names();
    ASSERT_EQ(names.size(), 89u);
    std::set<std::string_view> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size()) << "no name twice";
    EXPECT_EQ(names.front(), "label");
    EXPECT_EQ(names.back(), "scroll-bar-style");
    // Each name is known to the parser: it may reject the value, never the name.
    for (auto name : names) {
        // An empty object is the wrong type for many of the fields, so an error is expected often;
        // it just must not be the one for an unknown name.
        auto result = parse_window_options("{\"" + std::string(name) + "\": {}}");
        if (!result) {
            EXPECT_THAT(result.error(), testing::Not(StartsWith("unknown field"))) << name;
        }
    }
}

// Builds the expected message from window_option_names itself, so the list in the error cannot
// drift from the names the parser reports. The literal check at the end pins the start of the list
// independently.
TEST(WindowOptions, UnknownFieldIsNamedWithEveryAcceptedName) {
    std::string expected = "unknown field `foo`, expected one of ";
    auto names = window_option_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before each name but the first, giving `label`, `create`, `url` and
        // so on with no trailing comma.
        expected += (i > 0 ? ", `" : "`") + std::string(names[i]) + "`";
    }
    EXPECT_EQ(parse_error(R"({"label": "main", "foo": 1})"), expected);
    EXPECT_THAT(expected, StartsWith("unknown field `foo`, expected one of `label`, `create`, "
                                     "`url`, `userAgent`, `user-agent`, "));
}

TEST(WindowOptions, NamesAreCaseAndSpellingExact) {
    // "min_width" is refused although one other field takes an underscore alias: spellings are
    // accepted one by one, not by a general rule. The trailing space in "userAgent " and the empty
    // key show that names are not trimmed or skipped.
    for (const char* key : {"Label", "min_width", "minwidth", "userAgent ", "", "data-Directory"}) {
        EXPECT_THAT(parse_error(std::string("{\"") + key + "\": 1}"),
                    StartsWith(std::string("unknown field `") + key + "`"));
    }
}

TEST(WindowOptions, AFieldGivenTwiceIsRefused) {
    // Repetition is judged by field, not by spelling, so a name and its alias clash. The message
    // gives the configuration name whichever spellings were used.
    EXPECT_EQ(parse_error(R"({"minWidth": 1, "min-width": 2})"), "duplicate field `minWidth`");
    EXPECT_EQ(parse_error(R"({"width": 1, "width": 2})"), "duplicate field `width`");
    // Neither key is the configuration name, yet that is the name the error reports.
    EXPECT_EQ(parse_error(R"({"disable-input-accessory-view": true,
                              "disable_input_accessory_view": true})"),
              "duplicate field `disableInputAccessoryView`");
    // Repeated names inside a value are that value's business.
    EXPECT_TRUE(parse_window_options(R"({"windowEffects": {"effects": [], "radius": 1}})"));
}

struct UrlCase {
    const char* value;
    // The variant alternative that the address must be parsed into.
    enum { external, custom, path } form;
    const char* text;  // href, or the path
};

class WindowOptionUrl : public testing::TestWithParam<UrlCase> {};

// The alternative is asserted before std::get, which would otherwise throw on a mismatch and hide
// which address was at fault.
TEST_P(WindowOptionUrl, TakesTheFormOfTheAddress) {
    const auto& c = GetParam();
    WindowConfig config = parsed_ok(std::string(R"({"url": ")") + c.value + "\"}");
    switch (c.form) {
        case UrlCase::external:
            ASSERT_TRUE(std::holds_alternative<ExternalUrl>(config.url)) << c.value;
            EXPECT_EQ(std::get<ExternalUrl>(config.url).url.href(), c.text);
            break;
        case UrlCase::custom:
            ASSERT_TRUE(std::holds_alternative<CustomUrl>(config.url)) << c.value;
            EXPECT_EQ(std::get<CustomUrl>(config.url).url.href(), c.text);
            break;
        case UrlCase::path:
            ASSERT_TRUE(std::holds_alternative<AppPath>(config.url)) << c.value;
            EXPECT_EQ(std::get<AppPath>(config.url).path, c.text);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowOptionUrl,
    testing::Values(
        UrlCase{"https://dashboard.example/app", UrlCase::external,
                "https://dashboard.example/app"},
        UrlCase{"HTTPS://Dashboard.Example", UrlCase::external, "https://dashboard.example/"},
        UrlCase{"http://127.0.0.1:8080/", UrlCase::external, "http://127.0.0.1:8080/"},
        UrlCase{"corva://localhost/page", UrlCase::custom, "corva://localhost/page"},
        UrlCase{"data:text/html,hi", UrlCase::custom, "data:text/html,hi"},
        UrlCase{"mailto:someone@example.org", UrlCase::custom, "mailto:someone@example.org"},
        UrlCase{"index.html", UrlCase::path, "index.html"},
        UrlCase{"settings/page.html", UrlCase::path, "settings/page.html"},
        UrlCase{"/absolute/path", UrlCase::path, "/absolute/path"},
        UrlCase{"", UrlCase::path, ""}));

// Any string in the table above finds a form, so the refused values here are of other JSON types.
// null is refused too: the address has a default, but it is not an optional field that null can
// leave out.
TEST(WindowOptions, AddressOfNoAcceptedFormIsRefused) {
    for (const char* value : {"5", "true", "null", "[]", "{}"}) {
        EXPECT_EQ(parse_error(std::string(R"({"url": )") + value + "}"),
                  "data did not match any variant of untagged enum WindowUrl (field `url`)")
            << value;
    }
}

struct ColorCase {
    const char* value;
    Color expected;
};

class WindowOptionColor : public testing::TestWithParam<ColorCase> {};

TEST_P(WindowOptionColor, ReadsEveryAcceptedForm) {
    const auto& c = GetParam();
    WindowConfig config = parsed_ok(std::string(R"({"backgroundColor": )") + c.value + "}");
    ASSERT_TRUE(config.background_color) << c.value;
    EXPECT_EQ(*config.background_color, c.expected) << c.value;
}

// Three digits are doubled one by one, so "#1a2" gives 11, aa, 22. Alpha is 255 unless the value
// supplies it, as the last pair of "#01020380" does with 0x80. Arrays and objects take plain
// numbers and may leave alpha out in the same way.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowOptionColor,
    testing::Values(ColorCase{R"("#fff")", {255, 255, 255, 255}},
                    ColorCase{R"("#ffffff")", {255, 255, 255, 255}},
                    ColorCase{R"("#ffffffff")", {255, 255, 255, 255}},
                    ColorCase{R"("#1a2")", {0x11, 0xaa, 0x22, 255}},
                    ColorCase{R"("#12AbeF")", {0x12, 0xab, 0xef, 255}},
                    ColorCase{R"("#01020380")", {1, 2, 3, 0x80}},
                    ColorCase{"[1, 2, 3]", {1, 2, 3, 255}}, ColorCase{"[0, 0, 0, 0]", {0, 0, 0, 0}},
                    ColorCase{"[255, 128, 7, 9]", {255, 128, 7, 9}},
                    ColorCase{R"({"red": 1, "green": 2, "blue": 3})", {1, 2, 3, 255}},
                    ColorCase{R"({"red": 1, "green": 2, "blue": 3, "alpha": 4})", {1, 2, 3, 4}}));

// The length is counted without the hash sign. "#ffff" is refused although some notations read
// four digits as a short form with alpha. This message stands alone, without the field suffix that
// other errors carry.
TEST(WindowOptions, HexColorOfAnotherLengthGetsTheLengthMessage) {
    for (const char* value : {"#", "#f", "#ff", "#ffff", "#fffff", "#fffffff", "#fffffffff"}) {
        EXPECT_EQ(parse_error(std::string(R"({"backgroundColor": ")") + value + "\"}"),
                  "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, "
                  "#ffffff, or #ffffffff")
            << value;
    }
}

// Covers a missing hash sign, too few or too many channels, values outside 0 to 255, fractions,
// strings for numbers, and missing or extra keys. The error quotes the field as the input spelled
// it, here by its alias, unlike the duplicate-field error.
TEST(WindowOptions, ColorOfNoAcceptedFormIsRefused) {
    for (const char* value :
         {R"("fff")", R"("")", "[1, 2]", "[1, 2, 3, 4, 5]", "[256, 0, 0]", "[-1, 0, 0]",
          "[1.5, 0, 0]", R"(["1", 0, 0])", R"({"red": 1, "green": 2})",
          R"({"red": 1, "green": 2, "blue": 3, "shade": 4})",
          R"({"red": 1, "green": 2, "blue": 300})", "true", "7"}) {
        EXPECT_EQ(parse_error(std::string(R"({"background-color": )") + value + "}"),
                  "data did not match any variant of untagged enum Color (field "
                  "`background-color`)")
            << value;
    }
    // Three digits is a valid length, so this gets past the length check and fails on the digits,
    // with a message of its own.
    EXPECT_THAT(parse_error(R"({"backgroundColor": "#ggg"})"), HasSubstr("invalid hex digit"));
}

TEST(WindowOptions, PreventOverflowIsAFlagOrAMargin) {
    // An explicit false is stored as a value; it differs from null, tested below, which leaves the
    // field empty.
    EXPECT_EQ(parsed_ok(R"({"preventOverflow": true})").prevent_overflow, PreventOverflow{true});
    EXPECT_EQ(parsed_ok(R"({"preventOverflow": false})").prevent_overflow, PreventOverflow{false});
    // 4294967295 is 2^32 - 1, the largest margin accepted; 4294967296 is among the refused values
    // below, so it must not wrap to 0.
    EXPECT_EQ(
        parsed_ok(R"({"preventOverflow": {"width": 10, "height": 4294967295}})").prevent_overflow,
        PreventOverflow{(OverflowMargin{10, 4294967295u})});
    EXPECT_FALSE(parsed_ok(R"({"preventOverflow": null})").prevent_overflow);
    for (const char* value :
         {R"("yes")", "1", "[]", R"({"width": 10})", R"({"width": -1, "height": 2})",
          R"({"width": 1.5, "height": 2})", R"({"width": 1, "height": 4294967296})",
          R"({"width": 1, "height": 2, "depth": 3})"}) {
        EXPECT_EQ(parse_error(std::string(R"({"preventOverflow": )") + value + "}"),
                  "data did not match any variant of untagged enum PreventOverflow (field "
                  "`preventOverflow`)")
            << value;
    }
}

// Both the number of entries and the range of each are checked: 15 or 17 entries fail on length,
// while 256 in the last place fails with its index, 15.
TEST(WindowOptions, DataStoreIdentifierIsExactlySixteenBytes) {
    auto config = parsed_ok(R"({"dataStoreIdentifier": [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255]})");
    ASSERT_TRUE(config.data_store_identifier);
    // The last entry is 255, the top of a byte's range, so this covers the upper bound and the
    // final position together.
    EXPECT_EQ((*config.data_store_identifier)[15], 255);
    EXPECT_EQ((*config.data_store_identifier)[1], 1);

    EXPECT_EQ(parse_error(R"({"dataStoreIdentifier": [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14]})"),
              "invalid length 15, expected an array of length 16 (field `dataStoreIdentifier`)");
    EXPECT_THAT(
        parse_error(R"({"dataStoreIdentifier": [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]})"),
        HasSubstr("expected an array of length 16"));
    EXPECT_THAT(parse_error(R"({"dataStoreIdentifier": []})"),
                HasSubstr("expected an array of length 16"));
    EXPECT_THAT(parse_error(R"({"dataStoreIdentifier": [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,256]})"),
                HasSubstr("index 15"));
    // Sixteen characters are not taken as sixteen bytes: a string is refused whatever its length.
    EXPECT_THAT(parse_error(R"({"dataStoreIdentifier": "0123456789abcdef"})"),
                HasSubstr("expected an array of length 16"));
}

// Sets many fields in one object, so values that end up in the wrong field show as mismatches. It
// also covers the nested objects, whose members are parsed by the same rules as top-level values.
TEST(WindowOptions, EnumeratedFormsAndNestedObjects) {
    WindowConfig config = parsed_ok(R"({
        "theme": "dark", "titleBarStyle": "transparent", "scrollBarStyle": "fluentOverlay",
        "backgroundThrottling": "throttle", "devtools": true, "parent": "main",
        "windowEffects": {"effects": ["mica", "hudWindow"], "state": "inactive",
                          "radius": 8, "color": [1, 2, 3]},
        "trafficLightPosition": {"x": 1, "y": 2}, "x": -10, "y": 20.25,
        "proxyUrl": "socks5://127.0.0.1:1080", "dataDirectory": "/var/tmp/d"})");
    EXPECT_EQ(config.theme, Theme::dark);
    EXPECT_EQ(config.title_bar_style, TitleBarStyle::transparent);
    EXPECT_EQ(config.scroll_bar_style, ScrollBarStyle::fluent_overlay);
    EXPECT_EQ(config.background_throttling, BackgroundThrottling::throttle);
    EXPECT_EQ(config.devtools, true);
    EXPECT_EQ(config.parent, "main");
    ASSERT_TRUE(config.window_effects);
    // The colour inside the effects gets the same default alpha as a top-level one: [1, 2, 3]
    // becomes {1, 2, 3, 255}.
    EXPECT_EQ(*config.window_effects, (WindowEffects{{WindowEffect::mica, WindowEffect::hud_window},
                                                     WindowEffectState::inactive,
                                                     8.0,
                                                     Color{1, 2, 3, 255}}));
    EXPECT_EQ(config.traffic_light_position, (LogicalPosition{1, 2}));
    EXPECT_EQ(config.x, -10.0);
    EXPECT_EQ(config.y, 20.25);
    ASSERT_TRUE(config.proxy_url);
    // scheme() gives the name without its colon.
    EXPECT_EQ(config.proxy_url->scheme(), "socks5");
    EXPECT_EQ(config.data_directory, std::filesystem::path("/var/tmp/d"));
}

struct WrongType {
    const char* json;
    const char* message;
};

class WindowOptionWrongType : public testing::TestWithParam<WrongType> {};

// Compares the full message, so a change of wording fails here as well as a change of meaning.
TEST_P(WindowOptionWrongType, IsAClearErrorNamingTheField) {
    EXPECT_EQ(parse_error(GetParam().json), GetParam().message);
}

// The suffix names the field as the input spelled it, so "user-agent" stays an alias in the error.
// A bad value in a nested object is reported by a dotted path such as windowEffects.radius, while
// a missing member is reported against the object that lacks it. null is an error for label,
// create and scrollBarStyle, which have defaults but are not optional.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowOptionWrongType,
    testing::Values(
        WrongType{R"({"width": "800"})", "invalid type: string, expected a number (field `width`)"},
        WrongType{R"({"center": 1})", "invalid type: number, expected a boolean (field `center`)"},
        WrongType{R"({"title": 5})", "invalid type: number, expected a string (field `title`)"},
        WrongType{R"({"label": null})", "invalid type: null, expected a string (field `label`)"},
        WrongType{R"({"create": null})", "invalid type: null, expected a boolean (field `create`)"},
        WrongType{R"({"user-agent": false})",
                  "invalid type: boolean, expected a string (field `user-agent`)"},
        WrongType{R"({"min-height": [1]})",
                  "invalid type: array, expected a number (field `min-height`)"},
        WrongType{R"({"devtools": "yes"})",
                  "invalid type: string, expected a boolean (field `devtools`)"},
        WrongType{R"({"theme": "blue"})",
                  "unknown variant `blue`, expected one of `light`, `dark` (field `theme`)"},
        WrongType{R"({"scrollBarStyle": null})",
                  "invalid type: null, expected a string (field `scrollBarStyle`)"},
        WrongType{R"({"windowEffects": {"effects": ["glow"]}})",
                  "unknown variant `glow`, expected one of `mica`, `micaDark`, `micaLight`, "
                  "`tabbed`, `tabbedDark`, `tabbedLight`, `blur`, `acrylic`, `sidebar`, "
                  "`popover`, `menu`, `titlebar`, `hudWindow`, `underWindowBackground` (field "
                  "`windowEffects.effects`)"},
        WrongType{R"({"windowEffects": {"effects": [], "radius": "4"}})",
                  "invalid type: string, expected a number (field `windowEffects.radius`)"},
        WrongType{R"({"windowEffects": {}})", "missing field `effects` (field `windowEffects`)"},
        WrongType{R"({"trafficLightPosition": {"x": 1}})",
                  "missing field `y` (field `trafficLightPosition`)"},
        WrongType{R"({"proxyUrl": 8080})",
                  "invalid type: number, expected a URL string (field `proxyUrl`)"},
        WrongType{R"({"dataDirectory": 1})",
                  "invalid type: number, expected a string (field `dataDirectory`)"}));

TEST(WindowOptions, ProxyUrlMustBeAnAbsoluteUrl) {
    // Only the two ends of the message are pinned, leaving the wording of the URL parser's reason
    // free to change.
    EXPECT_THAT(parse_error(R"({"proxyUrl": "not a url"})"),
                testing::AllOf(StartsWith("invalid URL: "), HasSubstr("(field `proxyUrl`)")));
}

// null on an optional field counts as leaving it out, so the entry equals the default one. In
// contrast to the rows for label and create above, no error is raised.
TEST(WindowOptions, NullLeavesOptionalFieldsOut) {
    WindowConfig config = parsed_ok(
        R"({"x": null, "userAgent": null, "theme": null, "backgroundColor": null,
            "dataStoreIdentifier": null, "proxyUrl": null, "devtools": null})");
    EXPECT_EQ(config, WindowConfig{});
}

// The parser is strict: trailing commas, single quotes, a byte that is not valid UTF-8, and
// anything after the first complete value are refused. Only the prefix is compared, because the
// rest describes the particular syntax error.
TEST(WindowOptions, MalformedJsonIsAnErrorNotACrash) {
    for (const char* text : {"", " ", "{", "}", R"({"label": })", R"({"label" "x"})", "[1, 2",
                             "nul", R"({"label": "main",})", "{'label': 'main'}",
                             "{\"label\": \"\xff\"}", "{} {}", "{\"label\": \"main\"} x"}) {
        EXPECT_THAT(parse_error(text), StartsWith("invalid window options JSON: ")) << text;
    }
}

// These texts are valid JSON, so they pass the syntax check and must be stopped by the type check
// after it. The end of the message is the same whichever type was found.
TEST(WindowOptions, TopLevelMustBeAnObject) {
    for (const char* text : {"[]", "5", R"("main")", "null", "true"}) {
        EXPECT_THAT(parse_error(text), testing::EndsWith(", expected a window options object"))
            << text;
    }
}

TEST(WindowOptions, FromJsonTakesAValueBuiltInCode) {
    // nlohmann::json turns a list of pairs that each start with a string into an object, so this
    // is the same shape as the parsed texts above.
    nlohmann::json options = {{"label", "tools"},
                              {"width", 640},
                              {"height", 480.5},
                              {"url", "https://example.org/tools"},
                              {"create", false}};
    auto config = window_config_from_json(options);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->label, "tools");
    // The integer 640 and the fraction 480.5 are both taken as numbers for the size fields.
    EXPECT_EQ(config->width, 640);
    EXPECT_EQ(config->height, 480.5);
    EXPECT_FALSE(config->create);
    ASSERT_TRUE(std::holds_alternative<ExternalUrl>(config->url));

    // The two spellings are different keys, so both survive in the object and the clash is found
    // by field. The same key twice cannot be held in a nlohmann::json object, so that kind of
    // repetition can be noticed only while text is being parsed.
    nlohmann::json doubled = {{"maxWidth", 1}, {"max-width", 2}};
    auto refused = window_config_from_json(doubled);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "duplicate field `maxWidth`");
}

}  // namespace
}  // namespace morvik::context
