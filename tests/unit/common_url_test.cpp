#include "common/url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace morvik {
namespace {

struct ParseCase {
    std::string_view input;
    std::string_view href;
};

class UrlParsesTo : public testing::TestWithParam<ParseCase> {};

TEST_P(UrlParsesTo, Href) {
    const auto& c = GetParam();
    auto url = Url::parse(c.input);
    ASSERT_TRUE(url) << c.input << ": " << url.error();
    EXPECT_EQ(url->href(), c.href) << c.input;
    // A serialisation reads back as itself.
    auto again = Url::parse(url->href());
    ASSERT_TRUE(again) << url->href();
    EXPECT_EQ(again->href(), url->href());
}

INSTANTIATE_TEST_SUITE_P(
    Basic, UrlParsesTo,
    testing::Values(
        ParseCase{"https://a.b:443/x", "https://a.b/x"}, ParseCase{"http://a:0080/", "http://a/"},
        ParseCase{"http://a:/", "http://a/"}, ParseCase{"http://a:65535/", "http://a:65535/"},
        ParseCase{"wss://a:443/", "wss://a/"}, ParseCase{"ws://a:443/", "ws://a:443/"},
        ParseCase{"corva://localhost", "corva://localhost"},
        ParseCase{"ipc://localhost/plugin%3Awindow%7Ctitle",
                  "ipc://localhost/plugin%3Awindow%7Ctitle"},
        ParseCase{"HTTP://EXAMPLE.COM", "http://example.com/"},
        ParseCase{"FOO://Host/", "foo://Host/"},
        ParseCase{" \t\x01http://exa\nmple.com/a\tb \x1f", "http://example.com/ab"},
        ParseCase{"http://user:pass@host:8080/p?q#f", "http://user:pass@host:8080/p?q#f"},
        ParseCase{"http://@host/", "http://host/"},
        ParseCase{"http://:pw@host/", "http://:pw@host/"},
        ParseCase{"http://a@b@c/", "http://a%40b@c/"},
        ParseCase{"http://u:p:q@h/", "http://u:p%3Aq@h/"}, ParseCase{"http:a/b", "http://a/b"},
        ParseCase{"http:\\\\a\\b\\c", "http://a/b/c"}, ParseCase{"foo:\\\\a\\b", "foo:\\\\a\\b"},
        ParseCase{"foo://", "foo://"}, ParseCase{"foo:/.//p", "foo:/.//p"},
        ParseCase{"sc://\xC3\xB1/", "sc://%C3%B1/"},
        ParseCase{"mailto:someone@example.com", "mailto:someone@example.com"},
        ParseCase{"data:text/plain,a b", "data:text/plain,a b"}, ParseCase{"a:b ?c", "a:b%20?c"},
        ParseCase{"a:b  #c", "a:b %20#c"}, ParseCase{"a:\x01\x7f\xC3\xA9", "a:%01%7F%C3%A9"}));

INSTANTIATE_TEST_SUITE_P(
    Paths, UrlParsesTo,
    testing::Values(
        ParseCase{"http://a/b/c/../d", "http://a/b/d"},
        ParseCase{"http://a/b/./c/%2e%2E/d", "http://a/b/d"},
        ParseCase{"http://a/b/..", "http://a/"}, ParseCase{"http://a/b/.", "http://a/b/"},
        ParseCase{"http://a/../../x", "http://a/x"}, ParseCase{"http://a/.%2e/x", "http://a/x"},
        ParseCase{"http://a/ sp<>\"`{}^|", "http://a/%20sp%3C%3E%22%60%7B%7D%5E|"},
        ParseCase{"http://a/%zz%41", "http://a/%zz%41"},
        ParseCase{"http://a/\xC3\xA9", "http://a/%C3%A9"},
        ParseCase{"http://a/?q=a b'c\"", "http://a/?q=a%20b%27c%22"},
        ParseCase{"foo://a/?q=a b'c", "foo://a/?q=a%20b'c"},
        ParseCase{"http://a/?q#f g`<>", "http://a/?q#f%20g%60%3C%3E"},
        ParseCase{"http://a/?#", "http://a/?#"}, ParseCase{"file:///C:/x/../..", "file:///C:/"},
        ParseCase{"file:c:\\x", "file:///c:/x"}, ParseCase{"file:///C|/x", "file:///C:/x"},
        ParseCase{"file://localhost/etc/x", "file:///etc/x"},
        ParseCase{"file://HOST/share", "file://host/share"}, ParseCase{"file:/x", "file:///x"}));

INSTANTIATE_TEST_SUITE_P(
    Hosts, UrlParsesTo,
    testing::Values(ParseCase{"http://192.168.0.1/", "http://192.168.0.1/"},
                    ParseCase{"http://0x7f.1/", "http://127.0.0.1/"},
                    ParseCase{"http://0300.0250.0.1/", "http://192.168.0.1/"},
                    ParseCase{"http://4294967295/", "http://255.255.255.255/"},
                    ParseCase{"http://1.2.3.4./", "http://1.2.3.4/"},
                    ParseCase{"http://0x/", "http://0.0.0.0/"},
                    ParseCase{"http://1.2.3.4.x/", "http://1.2.3.4.x/"},
                    ParseCase{"http://%31%32%37.0.0.1/", "http://127.0.0.1/"},
                    ParseCase{"http://[::1]/", "http://[::1]/"},
                    ParseCase{"http://[0:0:0:0:0:0:0:1]:80/", "http://[::1]/"},
                    ParseCase{"http://[1:0:0:2::3:0]/", "http://[1::2:0:0:3:0]/"},
                    ParseCase{"http://[1:0:0:0:0:0:0:0]/", "http://[1::]/"},
                    ParseCase{"http://[::]/", "http://[::]/"},
                    ParseCase{"http://[1:2:3:4:5:6:0:8]/", "http://[1:2:3:4:5:6:0:8]/"},
                    ParseCase{"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
                    ParseCase{"http://[2001:DB8::]/", "http://[2001:db8::]/"},
                    ParseCase{"foo://[::1]/", "foo://[::1]/"},
                    ParseCase{"http://%41.com/", "http://a.com/"},
                    ParseCase{"http://caf\xC3\xA9.com/", "http://xn--caf-dma.com/"},
                    ParseCase{"http://CAF\xC3\x89.com/", "http://xn--caf-dma.com/"},
                    ParseCase{"http://caf%C3%A9.com/", "http://xn--caf-dma.com/"},
                    ParseCase{"http://XN--CAF-DMA.com/", "http://xn--caf-dma.com/"},
                    ParseCase{"http://m\xC3\xBCnchen.de/", "http://xn--mnchen-3ya.de/"},
                    ParseCase{"http://\xE4\xBE\x8B\xE3\x80\x82\x63om/", "http://xn--fsq.com/"},
                    ParseCase{"http://a.b./", "http://a.b./"},
                    ParseCase{"http://a..b/", "http://a..b/"}));

struct FailCase {
    std::string_view input;
    std::string_view error;
};

class UrlRefuses : public testing::TestWithParam<FailCase> {};

TEST_P(UrlRefuses, WithMessage) {
    const auto& c = GetParam();
    auto url = Url::parse(c.input);
    ASSERT_FALSE(url) << c.input << " parsed as " << url->href();
    EXPECT_EQ(url.error(), c.error) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, UrlRefuses,
    testing::Values(FailCase{"", "relative URL without a base"},
                    FailCase{"null", "relative URL without a base"},
                    FailCase{"//a/b", "relative URL without a base"},
                    FailCase{"1http://a/", "relative URL without a base"},
                    FailCase{"http://", "empty host"}, FailCase{"http:///", "empty host"},
                    FailCase{"http://user@/", "empty host"}, FailCase{"http://:80/", "empty host"},
                    FailCase{"foo://:80/", "empty host"}, FailCase{"http://%C2%AD/", "empty host"},
                    FailCase{"http://a:65536/", "invalid port number"},
                    FailCase{"http://a:8o/", "invalid port number"},
                    FailCase{"http://a:-1/", "invalid port number"},
                    FailCase{"http://a:99999999999999999999/", "invalid port number"},
                    FailCase{"http://a b/", "invalid domain character"},
                    FailCase{"http://a<b/", "invalid domain character"},
                    FailCase{"http://a%25b/", "invalid domain character"},
                    FailCase{"http://a%00b/", "invalid domain character"},
                    FailCase{"http://a^b/", "invalid domain character"},
                    FailCase{"http://1.2.3.256/", "invalid IPv4 address"},
                    FailCase{"http://1.2.3.4.5/", "invalid IPv4 address"},
                    FailCase{"http://256.1.1/", "invalid IPv4 address"},
                    FailCase{"http://0x100000000/", "invalid IPv4 address"},
                    FailCase{"http://1.2.3.09/", "invalid IPv4 address"},
                    FailCase{"http://foo.09/", "invalid IPv4 address"},
                    FailCase{"http://1..2/", "invalid IPv4 address"},
                    FailCase{"http://[::1/", "invalid IPv6 address"},
                    FailCase{"http://[]/", "invalid IPv6 address"},
                    FailCase{"http://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
                    FailCase{"http://[1:2:3:4:5:6:7]/", "invalid IPv6 address"},
                    FailCase{"http://[::1::]/", "invalid IPv6 address"},
                    FailCase{"http://[:1]/", "invalid IPv6 address"},
                    FailCase{"http://[1:]/", "invalid IPv6 address"},
                    FailCase{"http://[12345::]/", "invalid IPv6 address"},
                    FailCase{"http://[1.2.3.4]/", "invalid IPv6 address"},
                    FailCase{"http://[::1.2.3]/", "invalid IPv6 address"},
                    FailCase{"http://[::1.2.3.04]/", "invalid IPv6 address"},
                    FailCase{"http://[::1.2.3.256]/", "invalid IPv6 address"},
                    FailCase{"http://[1:2:3:4:5:6:7:1.2.3.4]/", "invalid IPv6 address"},
                    FailCase{"http://[g::]/", "invalid IPv6 address"},
                    FailCase{"foo://[x]/", "invalid IPv6 address"},
                    FailCase{"foo://a b/", "invalid host character"},
                    FailCase{"foo://a^b/", "invalid host character"},
                    FailCase{"http://%ff/", "invalid international domain name"},
                    FailCase{"http://\xFF/", "invalid international domain name"},
                    FailCase{"http://xn--a/", "invalid international domain name"},
                    FailCase{"http://xn--/", "invalid international domain name"},
                    FailCase{"http://xn--abc-/", "invalid international domain name"},
                    FailCase{"http://xn--zz!!/", "invalid international domain name"},
                    FailCase{"http://a\xC2\xA0"
                             "b/",
                             "invalid international domain name"}));

TEST(Url, InternationalLabelsAreHeldToTheDnsLabelLimit) {
    // 57 times U+00E9 is "xn--" and 59 more bytes: 63 in all; one more is refused, not cut.
    std::string label;
    for (int i = 0; i < 57; ++i) label += "\xC3\xA9";
    auto fits = Url::parse("http://" + label + ".com/");
    ASSERT_TRUE(fits) << fits.error();
    const auto host = *fits->host();
    EXPECT_EQ(host.substr(0, host.find('.')).size(), 63u);
    // The ASCII form reads back, at the limit.
    EXPECT_TRUE(Url::parse(fits->href()));

    auto too_long = Url::parse("http://" + label + "\xC3\xA9.com/");
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error(), "invalid international domain name");
    auto ace_too_long = Url::parse("http://xn--" + std::string(60, 'a') + ".com/");
    ASSERT_FALSE(ace_too_long);
    EXPECT_EQ(ace_too_long.error(), "invalid international domain name");
}

TEST(Url, ComponentsOfAFullUrl) {
    auto url = Url::parse("https://user:pw@Host.example:8443/p/q?a=1#f");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->username(), "user");
    EXPECT_EQ(url->password(), "pw");
    EXPECT_EQ(url->host_kind(), Url::HostKind::domain);
    EXPECT_EQ(url->host(), "host.example");
    EXPECT_EQ(url->domain(), "host.example");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->port_or_known_default(), 8443);
    EXPECT_EQ(url->path(), "/p/q");
    EXPECT_EQ(url->query(), "a=1");
    EXPECT_EQ(url->fragment(), "f");
    EXPECT_TRUE(url->is_special());
    EXPECT_FALSE(url->cannot_be_a_base());
}

TEST(Url, ComponentsOfTheApplicationAddress) {
    auto url = Url::parse("corva://localhost");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "corva");
    EXPECT_EQ(url->host_kind(), Url::HostKind::opaque);
    EXPECT_EQ(url->host(), "localhost");
    // A non-special URL's opaque host is still a name for the origin rule.
    EXPECT_EQ(url->domain(), "localhost");
    EXPECT_EQ(url->port(), std::nullopt);
    EXPECT_EQ(url->port_or_known_default(), std::nullopt);
    EXPECT_EQ(url->path(), "");
    EXPECT_EQ(url->query(), std::nullopt);
    EXPECT_EQ(url->fragment(), std::nullopt);
    EXPECT_FALSE(url->is_special());
    EXPECT_FALSE(url->cannot_be_a_base());
}

TEST(Url, EmptyQueryAndFragmentDifferFromAbsentOnes) {
    auto url = Url::parse("http://a/?#");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->query(), "");
    EXPECT_EQ(url->fragment(), "");
    auto plain = Url::parse("http://a/");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->query(), std::nullopt);
    EXPECT_EQ(plain->fragment(), std::nullopt);
}

TEST(Url, HostKinds) {
    struct Case {
        std::string_view input;
        Url::HostKind kind;
        std::optional<std::string_view> host;
        std::optional<std::string_view> domain;
    };
    const Case cases[] = {
        {"http://10.0.0.1/", Url::HostKind::ipv4, "10.0.0.1", std::nullopt},
        {"http://[::1]/", Url::HostKind::ipv6, "[::1]", std::nullopt},
        {"file:///x", Url::HostKind::empty, "", std::nullopt},
        {"foo://", Url::HostKind::empty, "", std::nullopt},
        {"foo:/x", Url::HostKind::none, std::nullopt, std::nullopt},
        {"mailto:x", Url::HostKind::none, std::nullopt, std::nullopt},
        {"http://a.b/", Url::HostKind::domain, "a.b", "a.b"},
    };
    for (const auto& c : cases) {
        auto url = Url::parse(c.input);
        ASSERT_TRUE(url) << c.input;
        EXPECT_EQ(url->host_kind(), c.kind) << c.input;
        EXPECT_EQ(url->host(), c.host) << c.input;
        EXPECT_EQ(url->domain(), c.domain) << c.input;
    }
}

TEST(Url, OpaquePathsCannotBeABase) {
    auto url = Url::parse("mailto:a@b.c?subject=x");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->cannot_be_a_base());
    EXPECT_EQ(url->path(), "a@b.c");
    EXPECT_EQ(url->query(), "subject=x");
}

struct RelativeCase {
    std::string_view base;
    std::string_view input;
    std::string_view href;
};

class UrlResolves : public testing::TestWithParam<RelativeCase> {};

TEST_P(UrlResolves, AgainstBase) {
    const auto& c = GetParam();
    auto base = Url::parse(c.base);
    ASSERT_TRUE(base) << c.base;
    auto url = Url::parse(c.input, *base);
    ASSERT_TRUE(url) << c.input << ": " << url.error();
    EXPECT_EQ(url->href(), c.href) << c.input;
}

constexpr std::string_view kRfcBase = "http://a/b/c/d;p?q";

INSTANTIATE_TEST_SUITE_P(Rfc3986, UrlResolves,
                         testing::Values(RelativeCase{kRfcBase, "g", "http://a/b/c/g"},
                                         RelativeCase{kRfcBase, "./g", "http://a/b/c/g"},
                                         RelativeCase{kRfcBase, "g/", "http://a/b/c/g/"},
                                         RelativeCase{kRfcBase, "/g", "http://a/g"},
                                         RelativeCase{kRfcBase, "//g", "http://g/"},
                                         RelativeCase{kRfcBase, "?y", "http://a/b/c/d;p?y"},
                                         RelativeCase{kRfcBase, "g?y", "http://a/b/c/g?y"},
                                         RelativeCase{kRfcBase, "#s", "http://a/b/c/d;p?q#s"},
                                         RelativeCase{kRfcBase, "g#s", "http://a/b/c/g#s"},
                                         RelativeCase{kRfcBase, ";x", "http://a/b/c/;x"},
                                         RelativeCase{kRfcBase, "", "http://a/b/c/d;p?q"},
                                         RelativeCase{kRfcBase, ".", "http://a/b/c/"},
                                         RelativeCase{kRfcBase, "..", "http://a/b/"},
                                         RelativeCase{kRfcBase, "../g", "http://a/b/g"},
                                         RelativeCase{kRfcBase, "../../../g", "http://a/g"},
                                         RelativeCase{kRfcBase, "/./g", "http://a/g"},
                                         RelativeCase{kRfcBase, "g.", "http://a/b/c/g."},
                                         RelativeCase{kRfcBase, "http:g", "http://a/b/c/g"},
                                         RelativeCase{kRfcBase, "https:g", "https://g/"},
                                         RelativeCase{kRfcBase, "\\\\x\\y", "http://x/y"},
                                         RelativeCase{kRfcBase, "mailto:x", "mailto:x"}));

INSTANTIATE_TEST_SUITE_P(OtherBases, UrlResolves,
                         testing::Values(RelativeCase{"http://u:p@a:81/b", "c",
                                                      "http://u:p@a:81/c"},
                                         RelativeCase{"http://u:p@a:81/b", "//h/c", "http://h/c"},
                                         RelativeCase{"foo://h/a/b", "c", "foo://h/a/c"},
                                         RelativeCase{"foo://h/a/b", "//g", "foo://g"},
                                         RelativeCase{"foo:/a/b", "../../x", "foo:/x"},
                                         RelativeCase{"mailto:a", "#x", "mailto:a#x"},
                                         RelativeCase{"file:///C:/a/b", "..", "file:///C:/"},
                                         RelativeCase{"file:///C:/a/b", "../../..", "file:///C:/"},
                                         RelativeCase{"file:///C:/a/b", "/x", "file:///C:/x"},
                                         RelativeCase{"file:///C:/a/b", "/D:/x", "file:///D:/x"},
                                         RelativeCase{"file://h/a/b", "c", "file://h/a/c"},
                                         RelativeCase{"file:///a/b?q", "?r", "file:///a/b?r"},
                                         RelativeCase{"corva://localhost/", "index.html",
                                                      "corva://localhost/index.html"}));

TEST(Url, RelativeAgainstAnOpaqueBaseIsRefused) {
    auto base = Url::parse("mailto:a");
    ASSERT_TRUE(base);
    auto url = Url::parse("x", *base);
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error(), "missing scheme");
}

TEST(Url, Origins) {
    struct Case {
        std::string_view input;
        std::string_view origin;
    };
    const Case cases[] = {
        {"https://a.b:443/x", "https://a.b"},
        {"http://a:8080/p?q", "http://a:8080"},
        {"http://user:pw@a/", "http://a"},
        {"ws://h/", "ws://h"},
        {"wss://h:444/", "wss://h:444"},
        {"ftp://h/", "ftp://h"},
        {"http://[::1]:81/", "http://[::1]:81"},
        {"corva://localhost", "null"},
        {"ipc://localhost/x", "null"},
        {"file:///x", "null"},
        {"data:,x", "null"},
        {"blob:https://a.b:8443/uuid", "https://a.b:8443"},
        {"blob:file:///x", "null"},
        {"blob:foo:x", "null"},
        {"blob:blob:https://a/", "null"},
    };
    for (const auto& c : cases) {
        auto url = Url::parse(c.input);
        ASSERT_TRUE(url) << c.input;
        EXPECT_EQ(url->origin(), c.origin) << c.input;
    }
}

TEST(Url, DefaultPorts) {
    EXPECT_EQ(Url::default_port("http"), 80);
    EXPECT_EQ(Url::default_port("https"), 443);
    EXPECT_EQ(Url::default_port("ws"), 80);
    EXPECT_EQ(Url::default_port("wss"), 443);
    EXPECT_EQ(Url::default_port("ftp"), 21);
    EXPECT_EQ(Url::default_port("file"), std::nullopt);
    EXPECT_EQ(Url::default_port("corva"), std::nullopt);
    EXPECT_EQ(Url::default_port("HTTP"), std::nullopt);
}

TEST(Url, EqualityIsByHref) {
    EXPECT_EQ(*Url::parse("HTTP://A/"), *Url::parse("http://a"));
    EXPECT_FALSE(*Url::parse("http://a/") == *Url::parse("http://a/?"));
}

TEST(Url, DeepAndLongInputsStayLinear) {
    // Many dot segments and '@' signs must not blow up (each pass is linear).
    std::string dots = "http://a/";
    for (int i = 0; i < 200000; ++i) dots += "../";
    auto url = Url::parse(dots + "x");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), "http://a/x");

    std::string ats = "http://";
    for (int i = 0; i < 100000; ++i) ats += "u@";
    ats += "h/";
    auto creds = Url::parse(ats);
    ASSERT_TRUE(creds);
    EXPECT_EQ(creds->host(), "h");
    EXPECT_TRUE(creds->username().starts_with("u%40u%40"));
}

struct DecodeCase {
    std::string_view input;
    std::string_view decoded;
};

class PercentDecodeLossy : public testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecodeLossy, Decodes) {
    EXPECT_EQ(percent_decode_lossy(GetParam().input), GetParam().decoded) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PercentDecodeLossy,
    testing::Values(DecodeCase{"plugin%3Awindow%7Ctitle", "plugin:window|title"},
                    DecodeCase{"a%20b", "a b"}, DecodeCase{"%", "%"}, DecodeCase{"%4", "%4"},
                    DecodeCase{"%zz%4g", "%zz%4g"}, DecodeCase{"%41%", "A%"},
                    DecodeCase{"%c3%a9", "\xC3\xA9"}, DecodeCase{"%FF", "\xEF\xBF\xBD"},
                    DecodeCase{"%C3", "\xEF\xBF\xBD"},
                    DecodeCase{"%C3A",
                               "\xEF\xBF\xBD"
                               "A"},
                    DecodeCase{"%E2%82", "\xEF\xBF\xBD"},
                    DecodeCase{"a%00b", std::string_view("a\0b", 3)}));

struct LossyCase {
    std::string_view bytes;
    std::string_view text;
};

class Utf8Lossy : public testing::TestWithParam<LossyCase> {};

TEST_P(Utf8Lossy, ReplacesMaximalSubparts) {
    EXPECT_EQ(utf8_lossy(GetParam().bytes), GetParam().text);
}

// U+FFFD written out, to keep the table readable.
#define R "\xEF\xBF\xBD"

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Lossy,
    testing::Values(LossyCase{"plain", "plain"},
                    LossyCase{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                              "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                    LossyCase{"\x80", R},              // lone continuation byte
                    LossyCase{"\xC0\xAF", R R},        // overlong lead: each byte alone
                    LossyCase{"\xE2\x82", R},          // truncated at the end: one replacement
                    LossyCase{"\xE2\x82x", R "x"},     // broken by ASCII, which is kept
                    LossyCase{"\xE0\x80\x80", R R R},  // overlong three-byte form
                    LossyCase{"\xED\xA0\x80", R R R},  // surrogate
                    LossyCase{"\xF4\x90\x80\x80", R R R R},  // above U+10FFFF
                    LossyCase{"\xF0\x9F\x98", R},            // three of four bytes
                    LossyCase{"\xF0\x9F\x98\xC3\xA9", R "\xC3\xA9"}, LossyCase{"\xFE\xFF", R R}));

#undef R

TEST(PercentEncode, EachSetEncodesItsOwnBytes) {
    const std::string_view all = " \"#<>?`{}^'/:;=@[\\]|%a\x01\x7f\xC3\xA9";
    EXPECT_EQ(percent_encode(all, PercentEncodeSet::c0_control),
              " \"#<>?`{}^'/:;=@[\\]|%a%01%7F%C3%A9");
    EXPECT_EQ(percent_encode(all, PercentEncodeSet::fragment),
              "%20%22#%3C%3E?%60{}^'/:;=@[\\]|%a%01%7F%C3%A9");
    EXPECT_EQ(percent_encode(all, PercentEncodeSet::query),
              "%20%22%23%3C%3E?`{}^'/:;=@[\\]|%a%01%7F%C3%A9");
    EXPECT_EQ(percent_encode(all, PercentEncodeSet::special_query),
              "%20%22%23%3C%3E?`{}^%27/:;=@[\\]|%a%01%7F%C3%A9");
    EXPECT_EQ(percent_encode(all, PercentEncodeSet::path),
              "%20%22%23%3C%3E%3F%60%7B%7D%5E'/:;=@[\\]|%a%01%7F%C3%A9");
    EXPECT_EQ(percent_encode(all, PercentEncodeSet::userinfo),
              "%20%22%23%3C%3E%3F%60%7B%7D%5E'%2F%3A%3B%3D%40%5B%5C%5D%7C%a%01%7F%C3%A9");
}

}  // namespace
}  // namespace morvik
