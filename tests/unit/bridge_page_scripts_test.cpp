/*
 * Checks the scripts that page_scripts builds for a page, together with the helpers
 * json_parse_expression and extra_button_script. Settings or an event go in, and the tests search
 * the returned source text; no JavaScript is run. Several tests pick a script by its index in the
 * returned vector, so they depend on the order listed in kOrderMarkers: a script inserted in the
 * middle shifts these indices and the tests must move with it.
 */
#include "bridge/page_scripts.hpp"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace morvik::bridge {
namespace {

// Varies the two switches over otherwise fixed settings. The key holds punctuation but no quote or
// backslash, so it shows up unchanged inside a JSON.parse literal; the escaping test replaces it
// with one that does need escapes.
PageScriptSettings settings_with(bool freeze_prototype, bool zoom_hotkeys) {
    PageScriptSettings settings;
    settings.invoke_key = "Zk3.p}hN?9x!mQ@c&0Lb";
    settings.window_label = "main";
    settings.webview_label = "main";
    settings.freeze_prototype = freeze_prototype;
    settings.zoom_hotkeys = zoom_hotkeys;
    return settings;
}

// Moves on by one character after a hit, so overlapping matches count: "aa" is found twice in
// "aaa". An empty part would match at each position and give size + 1.
std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(part); pos != std::string_view::npos;
         pos = text.find(part, pos + 1)) {
        ++n;
    }
    return n;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// What identifies each script, in injection order.
const std::vector<std::string_view> kOrderMarkers = {
    "Object.defineProperty(window, 'ipc'",
    "Object.defineProperty(window, 'isCorva'",
    "'postMessage', {value: sendIpcMessage}",
    "'metadata'",
    "'__CORVA_PATTERN__'",
    "plugins, 'path'",
    "'__CORVA_EVENT_PLUGIN_INTERNALS__'",
    "'data-corva-drag-region'",
};

TEST(PageScripts, InjectionOrderAndZoomLast) {
    for (const bool zoom : {false, true}) {
        const auto scripts = page_scripts(settings_with(false, zoom));
        // Stops the test on a wrong size, because the loop below indexes scripts by marker. The
        // eight markers mean 8 scripts without zoom hotkeys and 9 with them.
        ASSERT_EQ(scripts.size(), kOrderMarkers.size() + (zoom ? 1 : 0));
        for (std::size_t i = 0; i < kOrderMarkers.size(); ++i) {
            EXPECT_TRUE(contains(scripts[i].source, kOrderMarkers[i])) << i;
        }
        // The zoom script has no marker in the list. With zoom off, back() is the drag region
        // script, which must not mention the command.
        const bool has_zoom = contains(scripts.back().source, "plugin:webview|set_webview_zoom");
        EXPECT_EQ(has_zoom, zoom);
    }
}

TEST(PageScripts, EveryScriptIsTopFrameOnlyAndFullyFilled) {
    for (const bool freeze : {false, true}) {
        for (const bool zoom : {false, true}) {
            for (const auto& script : page_scripts(settings_with(freeze, zoom))) {
                EXPECT_TRUE(script.top_frame_only);
                // Placeholders share this prefix, so one search finds a value that was left
                // unfilled, whichever it is.
                EXPECT_FALSE(contains(script.source, "__CORVA_TEMPLATE_")) << script.source;
            }
        }
    }
}

TEST(PageScripts, CoreBundleRunsItsPartsInOrderInsideOneFunction) {
    const std::vector<std::string_view> parts = {
        "Object.freeze(Object.prototype)", "'__CORVA_PATTERN__'",
        "Object.defineProperty(window.__CORVA_INTERNALS__, 'ipc'", "define('invoke'",
        "'__internal_unstable_listeners_function_id__'"};
    for (const bool freeze : {false, true}) {
        // Index 4 is the script marked '__CORVA_PATTERN__' in kOrderMarkers.
        const std::string bundle = page_scripts(settings_with(freeze, false))[4].source;
        // rfind limited to position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(bundle.rfind("(function () {\n", 0), 0U);
        EXPECT_TRUE(bundle.ends_with("})();\n"));
        EXPECT_EQ(contains(bundle, parts[0]), freeze);
        std::size_t last = 0;
        // With freezing off the first part is absent, so the order check starts at the second.
        for (std::size_t i = freeze ? 0 : 1; i < parts.size(); ++i) {
            const std::size_t at = bundle.find(parts[i]);
            // npos is the largest size_t and would pass the order comparison below, so a missing
            // part has to stop the test here.
            ASSERT_NE(at, std::string::npos) << parts[i];
            EXPECT_GE(at, last) << parts[i];
            last = at;
        }
    }
}

TEST(PageScripts, FamilyScriptsAreEachWrappedInAFunction) {
    const auto scripts = page_scripts(settings_with(false, false));
    // Indices 5 to 7 are the path, event and drag region scripts. Their wrapper opens with a space
    // after the brace, where the core bundle has a newline.
    for (std::size_t i = 5; i < 8; ++i) {
        EXPECT_EQ(scripts[i].source.rfind("(function () { ", 0), 0U) << i;
        EXPECT_TRUE(scripts[i].source.ends_with(" })();")) << i;
    }
}

// Values pass through two layers of quoting: the text linux is "linux" as JSON and '"linux"' as
// the JavaScript literal around it. Labels at index 3 are the exception and stand as bare JSON
// strings. The osName, sep and delimiter rows expect Linux values.
TEST(PageScripts, TemplatedValuesAreJsonParseExpressions) {
    const auto scripts = page_scripts(settings_with(false, false));
    const std::vector<std::pair<std::size_t, std::string_view>> cases = {
        {2, R"(const invokeKey = JSON.parse('"Zk3.p}hN?9x!mQ@c&0Lb"');)"},
        {2, R"(const osName = JSON.parse('"linux"');)"},
        {2, R"(const fetchChannelDataCommand = JSON.parse('"plugin:__CORVA_CHANNEL__|fetch"');)"},
        {4, R"(deepFreeze(JSON.parse('{"pattern":"brownfield"}')))"},
        {5, R"({sep: JSON.parse('"/"'), delimiter: JSON.parse('":"')})"},
        {3, R"(currentWindow: {label: "main"})"},
    };
    for (const auto& [index, text] : cases) {
        EXPECT_TRUE(contains(scripts[index].source, text)) << text;
    }
}

TEST(PageScripts, InvokeKeyWithQuoteAndBackslashIsEscapedAndAppearsOnce) {
    PageScriptSettings settings = settings_with(false, true);
    settings.invoke_key = R"(a'b\c"d)";
    const auto scripts = page_scripts(settings);
    // JSON gives "a'b\\c\"d"; the literal then escapes ' and each backslash.
    const std::string_view expected = R"(const invokeKey = JSON.parse('"a\'b\\\\c\\"d"');)";
    EXPECT_TRUE(contains(scripts[2].source, expected)) << scripts[2].source;
    // Sums over all scripts, zoom included, so the key may sit in one place only. The search uses
    // the escaped form a\'b.
    std::size_t seen = 0;
    for (const auto& script : scripts) {
        seen += count(script.source, "a\\'b");
    }
    EXPECT_EQ(seen, 1U);
}

TEST(PageScripts, LabelsAreJsonStringLiterals) {
    struct Case {
        std::string_view label;
        std::string_view literal;
    };
    const std::vector<Case> cases = {
        {"main", R"("main")"},
        {R"(we"b)", R"("we\"b")"},
        {R"(a\b)", R"("a\\b")"},
        {"it's", R"("it's")"},
        {"caf\xc3\xa9", R"("caf\u00e9")"},
        {"bad\xff", R"("bad\ufffd")"},
        {"line\nbreak", R"("line\nbreak")"},
    };
    for (const Case& c : cases) {
        PageScriptSettings settings = settings_with(false, false);
        settings.window_label = c.label;
        settings.webview_label = c.label;
        const std::string metadata = page_scripts(settings)[3].source;
        EXPECT_TRUE(contains(metadata, "currentWindow: {label: " + std::string(c.literal) + "}"))
            << metadata;
        EXPECT_TRUE(contains(metadata, "currentWebview: {label: " + std::string(c.literal) + "}"));
    }
}

// Each backslash is doubled and each ' gets one, so the two backslashes in the JSON "a\\b" become
// four; JavaScript undoes one layer and JSON.parse the other. Raw line breaks cannot stand in such
// a literal and are written as \n and \r. The input is not checked: empty text is wrapped too.
TEST(JsonParseExpression, EscapesForASingleQuotedLiteral) {
    struct Case {
        std::string_view json;
        std::string_view expression;
    };
    const std::vector<Case> cases = {
        {"{}", "JSON.parse('{}')"},
        {R"("it's")", R"(JSON.parse('"it\'s"'))"},
        {R"("a\\b")", R"(JSON.parse('"a\\\\b"'))"},
        {R"("q\"")", R"(JSON.parse('"q\\""'))"},
        {"[1,\n2]\r", R"(JSON.parse('[1,\n2]\r'))"},
        {"", "JSON.parse('')"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json_parse_expression(c.json), c.expression);
    }
}

// Hardware buttons 8 and 9 become 3 and 4 in the script. Others, on either side of that pair, give
// an empty string.
TEST(ExtraButtonScript, ButtonsTypesAndUnknownButtons) {
    struct Case {
        bool press;
        unsigned hardware_button;
        std::string_view type;  // empty: no script
        std::string_view button;
    };
    const std::vector<Case> cases = {
        {true, 8, R"(const type = "mousedown";)", "const button = 3;"},
        {false, 8, R"(const type = "mouseup";)", "const button = 3;"},
        {true, 9, R"(const type = "mousedown";)", "const button = 4;"},
        {false, 9, R"(const type = "mouseup";)", "const button = 4;"},
        {true, 1, "", ""},
        {false, 3, "", ""},
        {true, 10, "", ""},
    };
    for (const Case& c : cases) {
        ExtraButtonEvent event;
        event.press = c.press;
        event.hardware_button = c.hardware_button;
        const std::string script = extra_button_script(event);
        // The row ends here because a search for an empty string succeeds in any text and would
        // prove nothing.
        if (c.type.empty()) {
            EXPECT_EQ(script, "") << c.hardware_button;
            continue;
        }
        EXPECT_TRUE(contains(script, c.type)) << c.hardware_button;
        EXPECT_TRUE(contains(script, c.button)) << c.hardware_button;
        EXPECT_FALSE(contains(script, "__CORVA_TEMPLATE_"));
    }
}

// Infinities and NaN are written as 0, since their usual C++ spellings nan and inf are not
// JavaScript numbers. Finite values keep a short form, so 0.1 stays 0.1.
TEST(ExtraButtonScript, NumbersAreAlwaysPlainJavaScriptLiterals) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::string_view literal;
    };
    const std::vector<Case> cases = {
        {12.5, "12.5"},
        {0.1, "0.1"},
        {-3, "-3"},
        {1e300, "1e+300"},
        {kInf, "0"},
        {-kInf, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) {
        // The hardware button keeps its default, which therefore has to be one that yields a
        // script.
        ExtraButtonEvent event;
        event.x = c.value;
        event.y = c.value;
        event.screen_x = c.value;
        event.screen_y = c.value;
        // Passed through as the DOM buttons bitmask, where 24 is 8 + 16, the back and forward
        // buttons.
        event.held_buttons = 24;
        event.click_count = 2;
        const std::string script = extra_button_script(event);
        const std::string literal(c.literal);
        EXPECT_TRUE(contains(script, "const x = " + literal + ";")) << script;
        EXPECT_TRUE(contains(script, "const y = " + literal + ";"));
        EXPECT_TRUE(contains(script, "window.screenX + " + literal + ","));
        EXPECT_TRUE(contains(script, "window.screenY + " + literal + ","));
        EXPECT_TRUE(contains(script, "buttons: 24,"));
        EXPECT_TRUE(contains(script, "detail: 2,"));
        // The search covers the whole script, so even a word such as "info" in the template would
        // trip it.
        for (const std::string_view bad : {"nan", "inf", "NaN", "Infinity"}) {
            EXPECT_FALSE(contains(script, bad)) << script;
        }
    }
}

}  // namespace
}  // namespace morvik::bridge
