/*
 * Checks the small rules that give a window its page address, its data folder and its label. They
 * are tested as functions of their arguments, with the environment's folders passed in as values,
 * so no test has to change the environment.
 */
#include <gtest/gtest.h>

#include "context/addresses.hpp"
#include "context/data_folder.hpp"
#include "context/window_label.hpp"

namespace morvik::context {
namespace {

Url url(std::string_view text) {
    return Url::parse(text).value();
}

TEST(PageAddress, FollowsTheFormOfTheEntrysUrl) {
    // Application paths are resolved against this address. index.html is the root page and gives
    // the bare address, while settings/page.html is appended after a slash.
    const Url own = url("corva://localhost");
    struct Case {
        WindowUrl entry;
        std::string address;  // "" when refused
        std::string error;
    };
    const Case cases[] = {
        {ExternalUrl{url("https://dashboard.morvik.app/home?x=1")},
         "https://dashboard.morvik.app/home?x=1", ""},
        {CustomUrl{url("myapp://thing/path")}, "myapp://thing/path", ""},
        {AppPath{"index.html"}, "corva://localhost", ""},
        {AppPath{"settings/page.html"}, "corva://localhost/settings/page.html", ""},
        {CustomUrl{url("data:text/html,<p>hi</p>")}, "",
         "data URLs are not supported without the `webview-data-url` feature."},
    };
    for (const auto& c : cases) {
        auto address = page_address(c.entry, own);
        if (c.error.empty()) {
            // The error is read only when the assertion fails, as gtest does not evaluate the
            // streamed text otherwise.
            ASSERT_TRUE(address) << address.error();
            EXPECT_EQ(*address, c.address);
        } else {
            ASSERT_FALSE(address);
            EXPECT_EQ(address.error(), c.error);
        }
    }
}

TEST(ApplicationUrl, IsTheOwnSchemeUnlessTheFrontendIsAUrl) {
    Config config;
    config.build.frontend_dist = FrontendFolder{"../www"};
    EXPECT_EQ(application_url(config).href(), "corva://localhost");
    config.build.frontend_dist = FrontendUrl{url("http://localhost:1420/")};
    EXPECT_EQ(application_url(config).href(), "http://localhost:1420/");
}

// The order of the arguments is the order of preference. The identifier is appended to a shared
// base folder but not to the entry's own folder: /x gives /x/com.morvik.app, while /data/own stays
// as it is.
TEST(DataFolder, PrefersTheEntryThenXdgDataHomeThenHome) {
    const std::string id = "com.morvik.app";
    EXPECT_EQ(choose_data_folder(std::filesystem::path("/data/own"), id, "/x", "/home/u"),
              std::filesystem::path("/data/own"));
    EXPECT_EQ(choose_data_folder(std::nullopt, id, "/x", "/home/u"),
              std::filesystem::path("/x/com.morvik.app"));
    EXPECT_EQ(choose_data_folder(std::nullopt, id, nullptr, "/home/u"),
              std::filesystem::path("/home/u/.local/share/com.morvik.app"));
    // A relative XDG_DATA_HOME is not a base directory.
    EXPECT_EQ(choose_data_folder(std::nullopt, id, "rel", "/home/u"),
              std::filesystem::path("/home/u/.local/share/com.morvik.app"));
    // With neither variable set there is no base to build on, and the result is empty rather than
    // a relative path.
    EXPECT_EQ(choose_data_folder(std::nullopt, id, nullptr, nullptr), std::nullopt);
}

TEST(WindowLabel, AcceptsOnlyItsCharacters) {
    // The empty label passes, because the rule concerns the characters used and not the length.
    for (const char* good : {"main", "Main-2", "a/b:c_d", ""})
        EXPECT_TRUE(is_valid_window_label(good)) << good;
    for (const char* bad : {"main window", "main.", "é", "a\nb", "a|b"})
        EXPECT_FALSE(is_valid_window_label(bad)) << bad;
    EXPECT_EQ(window_exists_message("main"), "a window with label `main` already exists");
    EXPECT_EQ(webview_exists_message("main"), "a webview with label `main` already exists");
}

}  // namespace
}  // namespace morvik::context
