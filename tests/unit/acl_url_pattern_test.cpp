/*
 * Checks which URLs a UrlPattern matches and which pattern strings it refuses to parse. The match
 * tables share one test body that parses both strings and then asks the pattern about the parsed
 * URL, so both sides are compared in canonical form. A second body covers the patterns that must
 * not parse, and the last test feeds a long path to a pattern full of wildcards. To add a case,
 * add a row to the table for the feature it exercises.
 */
#include "acl/url_pattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/url.hpp"

namespace morvik::acl {
namespace {

struct MatchCase {
    std::string_view pattern;
    std::string_view url;
    bool matches;
};

class UrlPatternMatch : public testing::TestWithParam<MatchCase> {};

// The order matters: both parse results are asserted before they are dereferenced, so a row with a
// malformed pattern or URL fails with its text instead of reading an empty result.
TEST_P(UrlPatternMatch, AgainstParsedUrl) {
    const auto& c = GetParam();
    auto pattern = UrlPattern::parse(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error();
    auto url = Url::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(pattern->matches(*url), c.matches) << c.pattern << " vs " << c.url;
}

// The star in the host spans several labels, so a.b.example.com matches, but the dot after it is
// literal, which leaves out example.com itself. It cannot reach past the host into the path
// either. Port 443 and a missing path count as a match because an https URL drops its default port
// and gets "/" as its path, while 8443 stays and differs from the pattern's default.
INSTANTIATE_TEST_SUITE_P(
    SubdomainWildcard, UrlPatternMatch,
    testing::Values(MatchCase{"https://*.example.com/*", "https://a.example.com/", true},
                    MatchCase{"https://*.example.com/*", "https://a.b.example.com/x/y?q#f", true},
                    MatchCase{"https://*.example.com/*", "https://A.EXAMPLE.COM/", true},
                    MatchCase{"https://*.example.com/*", "https://a.example.com:443/", true},
                    MatchCase{"https://*.example.com/*", "https://u:p@a.example.com/", true},
                    MatchCase{"https://*.example.com/*", "https://a.example.com", true},
                    MatchCase{"https://*.example.com/*", "https://example.com/", false},
                    MatchCase{"https://*.example.com/*", "http://a.example.com/", false},
                    MatchCase{"https://*.example.com/*", "https://a.example.com:8443/", false},
                    MatchCase{"https://*.example.com/*", "https://a.example.org/", false},
                    MatchCase{"https://*.example.com/*", "https://evil.com/.example.com/", false},
                    MatchCase{"https://*.example.com/*", "https://a.example.com.evil/", false}));

// A star as the port also accepts a URL without one, and a pattern that ends after the port
// accepts any path and query. The last row shows that the pattern's host is normalised as a URL's
// would be: 127.1 is read as 127.0.0.1.
INSTANTIATE_TEST_SUITE_P(
    AnyPort, UrlPatternMatch,
    testing::Values(MatchCase{"http://localhost:*", "http://localhost/", true},
                    MatchCase{"http://localhost:*", "http://localhost:8080/x?y", true},
                    MatchCase{"http://localhost:*", "https://localhost/", false},
                    MatchCase{"http://localhost:*", "http://localhost.evil.com/", false},
                    MatchCase{"http://127.0.0.1:*", "http://127.0.0.1:3000/", true},
                    MatchCase{"http://127.1:*", "http://127.0.0.1:3000/", true}));

// A pattern that names no port means the scheme's default and not any port, so 444 fails for
// https. Naming 443 says the same as leaving it out. Port digits are compared after normalising,
// which makes 08443 equal to 8443.
INSTANTIATE_TEST_SUITE_P(
    Ports, UrlPatternMatch,
    testing::Values(MatchCase{"https://example.com", "https://example.com/any/path", true},
                    MatchCase{"https://example.com", "https://example.com:444/", false},
                    MatchCase{"https://example.com:443/x", "https://example.com/x", true},
                    MatchCase{"https://example.com:8443/*", "https://example.com:8443/", true},
                    MatchCase{"https://example.com:8443/*", "https://example.com/", false},
                    MatchCase{"https://example.com:08443/*", "https://example.com:8443/", true}));

// The slash before a path group belongs to the group. So "/app/:rest*" matches "/app" with zero
// segments, but not "/app/", where a slash is followed by an empty segment; "a//b" fails for the
// same reason. With + at least one segment is needed. In a path a name stops at a slash, in a host
// at a dot: ":name.html" takes "a.b" from "a.b.html", while ":sub" cannot take "a.b" from
// a.b.example.com.
INSTANTIATE_TEST_SUITE_P(
    NamedGroups, UrlPatternMatch,
    testing::Values(
        MatchCase{"https://example.com/app/:rest*", "https://example.com/app", true},
        MatchCase{"https://example.com/app/:rest*", "https://example.com/app/a/b", true},
        MatchCase{"https://example.com/app/:rest*", "https://example.com/app?x=1", true},
        MatchCase{"https://example.com/app/:rest*", "https://example.com/app/", false},
        MatchCase{"https://example.com/app/:rest*", "https://example.com/application", false},
        MatchCase{"https://example.com/app/:rest*", "https://example.com/app/a//b", false},
        MatchCase{"https://example.com/app/:rest+", "https://example.com/app/a", true},
        MatchCase{"https://example.com/app/:rest+", "https://example.com/app", false},
        MatchCase{"https://example.com/:id", "https://example.com/42", true},
        MatchCase{"https://example.com/:id", "https://example.com/42/x", false},
        MatchCase{"https://example.com/:id", "https://example.com/", false},
        MatchCase{"https://example.com/:id?", "https://example.com/42", true},
        MatchCase{"https://example.com/:name.html", "https://example.com/a.b.html", true},
        MatchCase{"https://:sub.example.com/*", "https://a.example.com/", true},
        MatchCase{"https://:sub.example.com/*", "https://a.b.example.com/", false},
        MatchCase{"https://{:sub.}?example.com/*", "https://example.com/", true},
        MatchCase{"https://{:sub.}?example.com/*", "https://a.example.com/", true},
        MatchCase{"https://{:sub.}?example.com/*", "https://a.b.example.com/", false},
        MatchCase{"https://example.com/(.*)", "https://example.com/x/y", true},
        MatchCase{"https://example.com/([^\\/]+?)", "https://example.com/x", true},
        MatchCase{"https://example.com/([^\\/]+?)", "https://example.com/x/y", false}));

// Braces group text so that a modifier applies to all of it: "{ab}+" takes "ababab" as three
// repeats and refuses an empty rest. A group may hold a name together with its slash, as in
// "x{/:seg}*", where "/a/b" is two rounds and none is allowed too.
INSTANTIATE_TEST_SUITE_P(
    Groups, UrlPatternMatch,
    testing::Values(
        MatchCase{"http{s}?://example.com/*", "http://example.com/", true},
        MatchCase{"http{s}?://example.com/*", "https://example.com/", true},
        MatchCase{"http{s}?://example.com/*", "ftp://example.com/", false},
        MatchCase{"https://example.com/{app/}?index", "https://example.com/index", true},
        MatchCase{"https://example.com/{app/}?index", "https://example.com/app/index", true},
        MatchCase{"https://example.com/{ab}+", "https://example.com/ababab", true},
        MatchCase{"https://example.com/{ab}+", "https://example.com/", false},
        MatchCase{"https://example.com/x{/:seg}*", "https://example.com/x/a/b", true},
        MatchCase{"https://example.com/x{/:seg}*", "https://example.com/x", true}));

INSTANTIATE_TEST_SUITE_P(
    OtherComponents, UrlPatternMatch,
    testing::Values(MatchCase{"https://example.com/x\\?q=1", "https://example.com/x?q=1", true},
                    MatchCase{"https://example.com/x\\?q=1", "https://example.com/x?q=2", false},
                    MatchCase{"https://example.com/x\\?q=1", "https://example.com/x", false},
                    MatchCase{"https://example.com/x?q=1", "https://example.com/x?q=1", true},
                    MatchCase{"https://example.com/x#top", "https://example.com/x#top", true},
                    MatchCase{"https://example.com/x#top", "https://example.com/x?a#top", false},
                    MatchCase{"https://user:*@example.com/", "https://user:pw@example.com/", true},
                    MatchCase{"https://user:*@example.com/", "https://user@example.com/", true},
                    MatchCase{"https://user:*@example.com/", "https://other:pw@example.com/",
                              false},
                    MatchCase{"http://[\\:\\:1]:8080/*", "http://[::1]:8080/x", true},
                    MatchCase{"http://[\\:\\:1]:8080/*", "http://[::2]:8080/x", false},
                    MatchCase{"*://example.com/*", "ftp://example.com/", true},
                    MatchCase{"*://example.com/*", "corva://example.com/", true},
                    MatchCase{"corva://localhost/*", "corva://localhost/index.html", true},
                    MatchCase{"corva://localhost/*", "corva://localhost", false},
                    MatchCase{"corva://localhost/*", "corva://other/index.html", false},
                    MatchCase{"data:*", "data:text/plain,x", true},
                    MatchCase{"data:*", "https://x/", false}));

// Fixed text in a pattern goes through the same encoding as a URL, so a pattern may be written the
// way a person types it. "foo/../bar" collapses to "bar", a blank becomes %20, the two UTF-8 bytes
// C3 A9 become %C3%A9 in a path but Punycode in a host, and a quote in the query of an https URL
// becomes %27.
INSTANTIATE_TEST_SUITE_P(
    LiteralsAreCanonicalised, UrlPatternMatch,
    testing::Values(MatchCase{"HTTPS://EXAMPLE.com/*", "https://example.com/x", true},
                    MatchCase{"https://caf\xC3\xA9.com/*", "https://xn--caf-dma.com/", true},
                    MatchCase{"https://example.com/a b/*", "https://example.com/a%20b/x", true},
                    MatchCase{"https://example.com/foo/../bar/*", "https://example.com/bar/x",
                              true},
                    MatchCase{"https://example.com/\xC3\xA9", "https://example.com/%C3%A9", true},
                    MatchCase{"https://example.com/x\\?q='", "https://example.com/x?q=%27", true}));

// The source is kept as written, not in its canonical form.
TEST(UrlPattern, KeepsItsSource) {
    auto pattern = UrlPattern::parse("https://*.example.com/*");
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->source(), "https://*.example.com/*");
}

struct BadCase {
    std::string_view pattern;
};

class UrlPatternRefuses : public testing::TestWithParam<BadCase> {};

// A refusal has to explain itself: besides failing, parse must return a message that is not empty.
// The wording is left open, so it can change without touching these rows.
TEST_P(UrlPatternRefuses, WithAnError) {
    auto pattern = UrlPattern::parse(GetParam().pattern);
    ASSERT_FALSE(pattern) << GetParam().pattern;
    EXPECT_FALSE(pattern.error().empty());
}

// The first three rows lack a scheme, which a pattern needs because there is no base URL to take
// it from. Others break the grammar: a name used twice, a colon without a name, an unclosed brace
// or parenthesis, an empty group, a backslash with nothing after it. Port 99999 is above the limit
// of 65535. "[::1]" is refused with bare colons, although the same kind of address parses once
// they are escaped. The group "(\d+)" is refused while "(.*)" is accepted above, so not every
// regular expression is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlPatternRefuses,
    testing::Values(BadCase{""}, BadCase{"/app/*"}, BadCase{"example.com"},
                    BadCase{"https://example.com/(\\d+)"}, BadCase{"https://example.com/:id/:id"},
                    BadCase{"https://example.com/:"}, BadCase{"https://exa mple.com/"},
                    BadCase{"https://example.com:80x/"}, BadCase{"https://example.com:99999/"},
                    BadCase{"https://example.com/{abc"}, BadCase{"https://example.com/\\"},
                    BadCase{"ht tp://x/"}, BadCase{"https://example.com/:caf\xC3\xA9"},
                    BadCase{"https://[::1]/"}, BadCase{"https://example.com/(a"},
                    BadCase{"https://example.com/()"}));

// No time is measured here; a matcher that backtracks shows up as a run that takes far too long.
// The miss is the costly case, since every way of sharing out the letters among the wildcards
// fails for want of a final b.
TEST(UrlPattern, ManyWildcardsStayLinear) {
    // A backtracking matcher takes polynomial time of high degree here.
    std::string source = "https://x/";
    // The path becomes twelve times "*a" and then "b", so it needs at least twelve letters a with
    // a b at the very end.
    for (int i = 0; i < 12; ++i) source += "*a";
    source += "b";
    auto pattern = UrlPattern::parse(source);
    ASSERT_TRUE(pattern) << pattern.error();
    const std::string many_a(20000, 'a');
    auto miss = Url::parse("https://x/" + many_a);
    auto hit = Url::parse("https://x/" + many_a + "b");
    // Both URLs are checked before either is dereferenced below.
    ASSERT_TRUE(miss && hit);
    // The hit differs from the miss by one final b, which shows that the miss fails on that letter
    // and not on the length of the path.
    EXPECT_FALSE(pattern->matches(*miss));
    EXPECT_TRUE(pattern->matches(*hit));
}

}  // namespace
}  // namespace morvik::acl
