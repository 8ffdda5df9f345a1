/*
 * Feeds URLs to the app scheme handler and checks what a page would get back, along with the log
 * lines written on the way. The serve helper makes the call and gathers answer and log in one
 * value, so a test supplies just the URL and whatever assets or config it needs. An empty asset
 * set shows how a URL is turned into a path; filled sets then show the fallbacks and how nonces
 * reach both page and policy. Address matching and window origins are checked without serving
 * anything.
 */
#include "bridge/app_scheme.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "bridge_support.hpp"

namespace morvik::bridge {
namespace {

using testing::url;

constexpr std::string_view dashboard_origin = "https://dashboard.morvik.app";

// The span points into the text and copies nothing, so the text must outlive the asset. Callers
// here pass constants with static storage.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Served {
    SchemeResponse response;
    std::vector<std::string> log;
};

// The callback gets a view, so each line is copied into a string before it is kept. A call with a
// URL alone runs against no assets.
Served serve(std::string_view uri, const context::AssetSet& assets = {},
             const context::Config& config = {}) {
    Served served;
    served.response =
        serve_app_scheme(uri, assets, dashboard_origin, config,
                         [&](std::string_view line) { served.log.emplace_back(line); });
    return served;
}

// The error body names the path that was looked up, which shows how the URL was read: query and
// fragment are cut, a trailing slash is dropped, escapes are decoded and an empty path becomes
// index.html. The byte FF is not valid UTF-8 and turns into U+FFFD. In x#frag?y the question mark
// belongs to the fragment.
TEST(AppScheme, EveryPathMissesTheEmptyAssetSet) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"corva://localhost", "index.html"},
        {"corva://localhost/", "index.html"},
        {"corva://localhost/app/page?x=1#top", "app/page"},
        {"corva://localhost/a%20b/", "a b"},
        {"corva://localhost/%FF", "\xEF\xBF\xBD"},
        {"corva://localhost/deep/index.html", "deep/index.html"},
        {"corva://localhost/x#frag?y", "x"},
    };
    for (const auto& [uri, path] : cases) {
        const auto served = serve(uri);
        EXPECT_EQ(served.response.status, 500) << uri;
        EXPECT_EQ(served.response.body, "asset not found: " + path) << uri;
        EXPECT_EQ(served.response.headers.get("Content-Type"), "text/plain") << uri;
        EXPECT_EQ(served.response.headers.get("Access-Control-Allow-Origin"), dashboard_origin)
            << uri;
    }
}

TEST(AppScheme, AnswersOnlyItsOwnServer) {
    for (const char* own : {"corva://localhost", "corva://localhost/", "corva://localhost/a?b#c"})
        EXPECT_TRUE(is_app_scheme_address(own)) << own;
    for (const char* other :
         {"corva://other/x", "corva://LOCALHOST/", "corva://Localhost/", "corva://localhostevil/x",
          "corva://localhost.evil/", "corva://%6Cocalhost/", "corva://localhost:1/",
          "corva://a@localhost/", "corva://a:b@localhost/", "corva:localhost", "corva:/localhost",
          "corva:///localhost", "ipc://localhost/x", "https://localhost/", "corva://[bad/", ""})
        EXPECT_FALSE(is_app_scheme_address(other)) << other;
}

// After the path itself come path.html, path/index.html and the root index.html. Each step to a
// fallback logs one line, and the final miss logs the same text that the error body carries.
TEST(AppScheme, FallbacksAreLoggedInOrder) {
    const auto served = serve("corva://localhost/app/page?x=1#top");
    EXPECT_EQ(served.log, (std::vector<std::string>{
                              "Asset `app/page` not found; fallback to app/page.html",
                              "Asset `app/page` not found; fallback to app/page/index.html",
                              "Asset `app/page` not found; fallback to index.html",
                              "asset not found: app/page",
                          }));
}

constexpr std::string_view page_html = "<!DOCTYPE html><p>page</p>";
constexpr std::string_view index_html = "<html><p>index</p></html>";
constexpr std::string_view script_js = "console.log(1)";
using namespace std::string_view_literals;
// The sv suffix takes the length from the literal, so zero bytes count. A view built from a plain
// char pointer would stop after 8 of the 16 bytes.
constexpr std::string_view png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv;
constexpr std::string_view svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";

// The keys let requests end at different steps: app/page is found as app/page.html, docs/ as
// docs/index.html, and an unknown path falls through to index.html.
context::AssetSet sample_assets() {
    context::AssetSet::Map map;
    map.emplace("app/page.html", context::Asset{bytes_of(page_html), {}, {}});
    map.emplace("docs/index.html", context::Asset{bytes_of(index_html), {}, {}});
    map.emplace("index.html", context::Asset{bytes_of(index_html), {}, {}});
    map.emplace("main.js", context::Asset{bytes_of(script_js), {}, {}});
    map.emplace("logo.png", context::Asset{bytes_of(png), {}, {}});
    map.emplace("icon.svg", context::Asset{bytes_of(svg), {}, {}});
    return context::AssetSet(std::move(map));
}

TEST(AppScheme, ServesTheFirstKeyFoundWithItsType) {
    const auto assets = sample_assets();
    struct Case {
        const char* uri;
        std::string_view body;
        const char* type;
    };
    const std::vector<Case> cases{
        {"corva://localhost/app/page", page_html, "text/html"},
        {"corva://localhost/docs/", index_html, "text/html"},
        {"corva://localhost/missing", index_html, "text/html"},
        {"corva://localhost/", index_html, "text/html"},
        {"corva://localhost/main.js", script_js, "text/javascript"},
        {"corva://localhost/logo.png", png, "image/png"},
        {"corva://localhost/icon.svg", svg, "image/svg+xml"},
    };
    for (const auto& c : cases) {
        const auto served = serve(c.uri, assets);
        EXPECT_EQ(served.response.status, 200) << c.uri;
        EXPECT_EQ(served.response.body, c.body) << c.uri;
        EXPECT_EQ(served.response.headers.get("Content-Type"), c.type) << c.uri;
        EXPECT_EQ(served.response.headers.get("Access-Control-Allow-Origin"), dashboard_origin);
        EXPECT_FALSE(served.response.headers.contains("Content-Security-Policy")) << c.uri;
    }
}

// With no assets this is the 500 answer, so configured headers go on errors too. The size is
// asserted first because begin() of an empty list must not be dereferenced.
TEST(AppScheme, ConfiguredHeadersComeFirst) {
    context::Config config;
    config.app.headers = context::HeaderList{{"X-Frame-Options", "DENY"}};
    const auto served = serve("corva://localhost/", {}, config);
    ASSERT_GE(served.response.headers.size(), 2U);
    EXPECT_EQ(served.response.headers.begin()->first, "X-Frame-Options");
    EXPECT_EQ(served.response.headers.get("Access-Control-Allow-Origin"), dashboard_origin);
}

constexpr std::string_view nonce_page =
    "<script nonce=\"__CORVA_SCRIPT_NONCE__\"></script><script "
    "nonce=\"__CORVA_SCRIPT_NONCE__\"></script><style nonce=\"__CORVA_STYLE_NONCE__\"></style>";

// The policy has to repeat the numbers written into the page, or a browser would block the tags.
// script-src keeps its configured sources, then gains the nonces in page order and the asset's
// hash. style-src is not configured, so it is added at the end, starting from 'self'.
TEST(AppScheme, NonceStepGivesEachTokenItsOwnNonceAndNamesThemInThePolicy) {
    context::AssetSet::Map map;
    map.emplace("index.html", context::Asset{bytes_of(nonce_page), {"sha256-abc"}, {}});
    const context::AssetSet assets(std::move(map));
    context::Config config;
    config.app.csp = context::Csp{
        context::CspDirectives{{"default-src", {"'self'"}}, {"script-src", {"'self'", "https:"}}}};

    const auto served = serve("corva://localhost/", assets, config);
    ASSERT_EQ(served.response.status, 200);
    const std::regex nonce_attribute("nonce=\"([0-9]+)\"");
    std::vector<std::string> nonces;
    for (std::sregex_iterator
             it(served.response.body.begin(), served.response.body.end(), nonce_attribute),
         end;
         it != end; ++it) {
        nonces.push_back((*it)[1]);
    }
    ASSERT_EQ(nonces.size(), 3U) << served.response.body;
    EXPECT_NE(nonces[0], nonces[1]);
    const auto policy = served.response.headers.get("Content-Security-Policy");
    ASSERT_TRUE(policy);
    EXPECT_EQ(*policy, "default-src 'self'; script-src 'self' https: 'nonce-" + nonces[0] +
                           "' 'nonce-" + nonces[1] + "' 'sha256-abc'; style-src 'self' 'nonce-" +
                           nonces[2] + "'");
}

// Naming style-src in the setting turns the step off for styles alone: their token stays in the
// page and the policy gains no style-src. A policy given as one string still gets script-src
// appended.
TEST(AppScheme, NonceStepHonoursTheModificationSetting) {
    context::AssetSet::Map map;
    map.emplace("index.html", context::Asset{bytes_of(nonce_page), {}, {}});
    const context::AssetSet assets(std::move(map));
    context::Config config;
    config.app.csp = context::Csp{std::string("default-src 'self'; img-src *")};
    config.app.dangerous_disable_asset_csp_modification = std::vector<std::string>{"style-src"};

    const auto served = serve("corva://localhost/index.html", assets, config);
    EXPECT_EQ(served.response.body.find("__CORVA_SCRIPT_NONCE__"), std::string::npos);
    EXPECT_NE(served.response.body.find("__CORVA_STYLE_NONCE__"), std::string::npos);
    const auto policy = served.response.headers.get("Content-Security-Policy");
    ASSERT_TRUE(policy);
    EXPECT_TRUE(policy->starts_with("default-src 'self'; img-src *; script-src 'self' 'nonce-"))
        << *policy;
    EXPECT_EQ(policy->find("style-src"), std::string::npos);
}

// A default port is dropped, so :443 goes from an https address while :8080 stays on an http one.
// Addresses with data:, about: or file: give the string null.
TEST(WindowOrigin, IsSchemeHostAndNonDefaultPort) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://dashboard.morvik.app/", "https://dashboard.morvik.app"},
        {"https://dashboard.morvik.app:443/x", "https://dashboard.morvik.app"},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080"},
        {"corva://localhost/index.html", "corva://localhost"},
        {"data:text/html,hi", "null"},
        {"about:blank", "null"},
        {"file:///tmp/x.html", "null"},
    };
    for (const auto& [address, origin] : cases) {
        EXPECT_EQ(window_origin(url(address)), origin) << address;
    }
}

}  // namespace
}  // namespace morvik::bridge
