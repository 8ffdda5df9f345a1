/*
 * Checks how an Authority selects the grant entries that apply to a call: by exact command key,
 * then by the context of the call's origin, then by window or web-view label. Each test fills a
 * GrantTable by hand through the entry helpers, moves it into an Authority with an empty Catalogue
 * and tells the returned entries apart by their first window pattern. The later tests look at what
 * a caller gets back: copies it can change, and, through SharedAuthority, the grants together with
 * the table's flag.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acl/authority.hpp"
#include "acl/url_pattern.hpp"

namespace morvik::acl {
namespace {

GrantEntry local_entry(std::vector<std::string> windows, std::vector<std::string> webviews = {}) {
    return {LocalContext{}, std::move(windows), std::move(webviews), std::nullopt};
}

// Compiles the pattern up front, so a malformed one throws with its text and error instead of
// ending up as an entry that matches nothing.
GrantEntry remote_entry(const std::string& pattern, std::vector<std::string> windows) {
    auto compiled = UrlPattern::parse(pattern);
    if (!compiled) throw std::runtime_error("bad pattern " + pattern + ": " + compiled.error());
    return {RemoteContext{pattern, std::make_shared<const UrlPattern>(std::move(*compiled))},
            std::move(windows),
            {},
            std::nullopt};
}

CallOrigin remote(std::string_view url) {
    auto parsed = Url::parse(url);
    if (!parsed) throw std::runtime_error("bad url " + std::string(url));
    return RemoteOrigin{std::move(*parsed)};
}

// The first window pattern of each entry, which the tables below use as a name.
std::vector<std::string> names(const std::optional<std::vector<GrantEntry>>& grants) {
    // An absent result and an empty list both come out as an empty vector here, so a test that
    // cares about the difference has to check has_value() itself. The at(0) throws for an entry
    // without window patterns.
    std::vector<std::string> out;
    if (grants) {
        for (const auto& e : *grants) out.push_back(e.window_patterns.at(0));
    }
    return out;
}

TEST(AclAuthority, ResolvesByContextAndLabels) {
    GrantTable table;
    // The entry "unused" is reached through its web-view pattern; its window pattern only gives it
    // a name in the results.
    table.allowed["cmd"] = {
        local_entry({"main"}),
        local_entry({"m*"}),
        local_entry({"other", "[xy]ain"}),
        local_entry({"unused"}, {"view-?"}),
        remote_entry("https://*.example.com/*", {"main"}),
    };
    const Authority authority(Catalogue{}, std::move(table));

    struct Case {
        std::string key, window, webview;
        CallOrigin origin;
        std::vector<std::string> granted;
    };
    // Granted names come in table order. "yain" fits "[xy]ain" but is reported as "other", the
    // first pattern of that entry, and "view-12" fails because "?" takes a single character.
    const std::vector<Case> cases{
        {"cmd", "main", "main", LocalOrigin{}, {"main", "m*"}},
        {"cmd", "mx", "mx", LocalOrigin{}, {"m*"}},
        {"cmd", "Main", "Main", LocalOrigin{}, {}},
        {"cmd", "yain", "yain", LocalOrigin{}, {"other"}},
        {"cmd", "zain", "zain", LocalOrigin{}, {}},
        // A matching web-view label admits whatever the window label is.
        {"cmd", "nowhere", "view-1", LocalOrigin{}, {"unused"}},
        {"cmd", "nowhere", "view-12", LocalOrigin{}, {}},
        {"cmd", "main", "main", remote("https://a.example.com/page"), {"main"}},
        {"cmd", "other", "main", remote("https://a.example.com/page"), {}},
        {"cmd", "main", "main", remote("https://example.org/"), {}},
        {"cmd", "main", "main", remote("http://a.example.com/page"), {}},
        {"Cmd", "main", "main", LocalOrigin{}, {}},
        {"cmd ", "main", "main", LocalOrigin{}, {}},
        {"", "main", "main", LocalOrigin{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key '" + c.key + "' window " + c.window + " webview " + c.webview);
        const auto grants = authority.resolve(c.key, c.window, c.webview, c.origin);
        // With nothing granted the optional must be empty, not hold an empty list.
        EXPECT_EQ(grants.has_value(), !c.granted.empty());
        EXPECT_EQ(names(grants), c.granted);
    }
}

TEST(AclAuthority, DeniedEntriesWinForTheirOwnContextOnly) {
    GrantTable table;
    table.allowed["cmd"] = {local_entry({"*"}), remote_entry("https://example.com/*", {"*"})};
    // A denial is decided on its context alone, not on labels.
    table.denied["cmd"] = {local_entry({"nobody"})};
    const Authority authority(Catalogue{}, std::move(table));

    // The allowed "*" entry covers "main", yet the local denial refuses the call even though its
    // label is "nobody".
    EXPECT_FALSE(authority.resolve("cmd", "main", "main", LocalOrigin{}).has_value());
    EXPECT_EQ(names(authority.resolve("cmd", "main", "main", remote("https://example.com/x"))),
              std::vector<std::string>{"*"});
}

TEST(AclAuthority, ResultsAreCopiesThatShareTheCompiledPattern) {
    GrantTable table;
    table.allowed["cmd"] = {remote_entry("https://example.com/*", {"main"})};
    const Authority authority(Catalogue{}, std::move(table));

    auto grants = authority.resolve("cmd", "main", "main", remote("https://example.com/a"));
    ASSERT_TRUE(grants.has_value());
    ASSERT_EQ(grants->size(), 1u);
    const auto& copy = std::get<RemoteContext>(grants->front().context);
    const auto& kept = std::get<RemoteContext>(authority.table().allowed.at("cmd")[0].context);
    EXPECT_EQ(copy.source, "https://example.com/*");
    // Compares the shared pointers, so it holds only if both contexts point to the same compiled
    // object.
    EXPECT_EQ(copy.pattern, kept.pattern);
    grants->front().window_patterns.clear();
    EXPECT_EQ(authority.table().allowed.at("cmd")[0].window_patterns,
              std::vector<std::string>{"main"});
}

TEST(AclAuthority, SharedDecisionReadsTheWindowLabelOnceAndTheFlag) {
    GrantTable table;
    table.allowed["cmd"] = {local_entry({"main"})};
    table.check_app_commands = true;
    const SharedAuthority shared(Authority(Catalogue{}, std::move(table)));

    int reads = 0;
    const auto label = [&reads] {
        ++reads;
        return std::string("main");
    };
    // The entry has no web-view patterns, so the window label alone must grant this call.
    const auto answer = shared.decide("cmd", label, "elsewhere", LocalOrigin{});
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(names(answer.grants), std::vector<std::string>{"main"});
    EXPECT_TRUE(answer.check_app_commands);
}

}  // namespace
}  // namespace morvik::acl
