/*
 * Pins the configuration that make_config builds around a dashboard address, section by section,
 * so that a changed default shows up as a failing test. The address ends up in two places, the
 * main window's URL and the development address, and one that cannot be parsed is fatal. The last
 * tests cover two helpers that read settings of more than one form:
 * asset_csp_modification_disabled and frontend_url.
 */
#include "context/config.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/panic.hpp"

namespace morvik::context {
namespace {

// Tests compare href() with this text character by character, so it has to be written in the form
// that href() gives back.
constexpr const char* dashboard = "https://dashboard.example.org/app/";

TEST(MakeConfig, IdentityTexts) {
    Config config = make_config(dashboard);
    EXPECT_EQ(config.identity.product_name, "Morvik");
    EXPECT_EQ(config.identity.version, "1.0.1");
    EXPECT_EQ(config.identity.identifier, "com.morvik.app");
    EXPECT_FALSE(config.identity.main_binary_name);
    EXPECT_FALSE(config.identity.schema);
}

TEST(MakeConfig, OneMainWindowOnTheDashboard) {
    Config config = make_config(dashboard);
    ASSERT_EQ(config.app.windows.size(), 1u);
    const WindowConfig& main = config.app.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_TRUE(main.create);
    EXPECT_EQ(main.width, 1200);
    EXPECT_EQ(main.height, 800);
    EXPECT_EQ(main.title, "Morvik");
    // The assertion guards the std::get below, which would throw if the window held another kind
    // of URL.
    ASSERT_TRUE(std::holds_alternative<ExternalUrl>(main.url));
    EXPECT_EQ(std::get<ExternalUrl>(main.url).url.href(), dashboard);

    // Apart from those four fields the entry is the default one.
    WindowConfig expected;
    expected.width = 1200;
    expected.height = 800;
    expected.title = "Morvik";
    // The URL is copied from the entry under test, as its value was checked above. Label and
    // create are left alone, so the comparison also shows that "main" and true are the defaults.
    expected.url = main.url;
    EXPECT_EQ(main, expected);
}

TEST(MakeConfig, ApplicationSectionKeepsEveryDefault) {
    const AppConfig app = make_config(dashboard).app;
    EXPECT_FALSE(app.csp);
    EXPECT_FALSE(app.dev_csp);
    EXPECT_FALSE(app.freeze_prototype);
    // The setting holds either a flag or a list of directives; comparing with the flag form also
    // rules out an empty list, which would disable nothing just the same.
    EXPECT_EQ(app.dangerous_disable_asset_csp_modification, AssetCspModification{false});
    EXPECT_FALSE(app.asset_protocol.enabled);
    EXPECT_TRUE(app.asset_protocol.scope.empty());
    EXPECT_EQ(app.pattern.kind, Pattern::brownfield);
    EXPECT_TRUE(app.capabilities.empty());
    EXPECT_FALSE(app.headers);
    EXPECT_FALSE(app.tray_icon);
    EXPECT_FALSE(app.macos_private_api);
    EXPECT_FALSE(app.with_global);
    EXPECT_FALSE(app.enable_gtk_app_id);
}

TEST(MakeConfig, BuildSectionHasTheDashboardAsDevelopmentAddressAndAFolderFrontend) {
    const BuildConfig build = make_config(dashboard).build;
    ASSERT_TRUE(build.dev_url);
    EXPECT_EQ(build.dev_url->href(), dashboard);
    ASSERT_TRUE(build.frontend_dist);
    // The variant is checked before its folder is read, so a frontend of another kind fails with a
    // clear message and not with an exception.
    ASSERT_TRUE(std::holds_alternative<FrontendFolder>(*build.frontend_dist));
    EXPECT_EQ(std::get<FrontendFolder>(*build.frontend_dist).folder,
              std::filesystem::path("../www"));
    EXPECT_EQ(frontend_url(build), nullptr) << "a folder frontend has no address of its own";
    // Joining the optional settings with "or" checks them all at once: a single one that is set
    // makes the whole expression true.
    EXPECT_FALSE(build.runner || build.before_dev_command || build.before_build_command ||
                 build.before_bundle_command || build.features);
    EXPECT_FALSE(build.remove_unused_commands);
    EXPECT_TRUE(build.additional_watch_folders.empty());
}

TEST(MakeConfig, BundleSectionListsNineIconsInOrder) {
    const BundleConfig bundle = make_config(dashboard).bundle;
    EXPECT_TRUE(bundle.active);
    EXPECT_TRUE(std::holds_alternative<AllTargets>(bundle.targets));
    // ElementsAre compares order as well as content, so moving an icon in the list fails this test
    // too.
    EXPECT_THAT(bundle.icon, testing::ElementsAre(
                                 "icons/32x32.png", "icons/64x64.png", "icons/128x128.png",
                                 "icons/128x128@2x.png", "icons/256x256.png", "icons/512x512.png",
                                 "icons/icon.png", "icons/icon.icns", "icons/icon.ico"));
    EXPECT_FALSE(bundle.create_updater_artifacts);
    EXPECT_FALSE(bundle.use_local_tools_dir);
    EXPECT_FALSE(bundle.publisher || bundle.homepage || bundle.copyright || bundle.license ||
                 bundle.license_file || bundle.category || bundle.short_description ||
                 bundle.long_description);
    EXPECT_FALSE(bundle.resources || bundle.file_associations || bundle.external_bin);
    EXPECT_FALSE(bundle.linux_packages.deb.depends || bundle.linux_packages.rpm.depends);
    EXPECT_TRUE(bundle.linux_packages.deb.files.empty());
    EXPECT_TRUE(bundle.linux_packages.appimage.files.empty());
}

TEST(MakeConfig, NoPluginSettings) {
    const Config config = make_config(dashboard);
    EXPECT_TRUE(config.plugins.families.empty());
    // Asking for a plugin without settings gives a null value, so a caller needs no check for a
    // missing key.
    EXPECT_TRUE(config.plugins.settings_for("window").is_null());
}

// Plain http and a port are kept, and both places that hold the address must agree.
TEST(MakeConfig, LoopbackAddressIsAcceptedAsIs) {
    Config config = make_config("http://127.0.0.1:8123/");
    EXPECT_EQ(std::get<ExternalUrl>(config.app.windows[0].url).url.href(),
              "http://127.0.0.1:8123/");
    EXPECT_EQ(config.build.dev_url->href(), "http://127.0.0.1:8123/");
}

TEST(MakeConfig, UnparsableDashboardAddressIsFatalAndNamesTheParseError) {
    // The three texts fail for different reasons: one has no scheme, one is empty, and one has a
    // scheme but no host.
    for (const char* bad : {"dashboard.example.org", "", "https://"}) {
        testing::internal::CaptureStderr();
        EXPECT_THROW(make_config(bad), Panic) << bad;
        std::string report = testing::internal::GetCapturedStderr();
        // The address stands in backticks and the parse error follows the colon, so even the empty
        // address leaves a visible pair of backticks in the report.
        EXPECT_THAT(report,
                    testing::HasSubstr(std::string("invalid dashboard address `") + bad + "`: "))
            << bad;
        EXPECT_THAT(report, testing::HasSubstr("panicked at "));
    }
}

TEST(AssetCspModification, FlagOrDirectiveList) {
    struct Case {
        AssetCspModification setting;
        const char* directive;
        bool disabled;
    };
    // A flag answers for all directives alike, while a list answers just for the names in it: with
    // style-src listed, script-src stays modifiable. An empty list therefore acts like false.
    const Case cases[] = {
        {false, "script-src", false},
        {true, "script-src", true},
        {true, "style-src", true},
        {std::vector<std::string>{"style-src"}, "style-src", true},
        {std::vector<std::string>{"style-src"}, "script-src", false},
        {std::vector<std::string>{}, "script-src", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asset_csp_modification_disabled(c.setting, c.directive), c.disabled)
            << c.directive;
    }
}

TEST(FrontendUrl, OnlyAUrlFrontendHasOne) {
    BuildConfig build;
    // A new BuildConfig has no frontend at all, which gives null just as a list of files does
    // below.
    EXPECT_EQ(frontend_url(build), nullptr);
    build.frontend_dist = FrontendFiles{{"index.html"}};
    EXPECT_EQ(frontend_url(build), nullptr);
    auto url = Url::parse("https://app.example/");
    ASSERT_TRUE(url);
    build.frontend_dist = FrontendUrl{*url};
    // A null pointer must end the test here, because the next line dereferences the result.
    ASSERT_NE(frontend_url(build), nullptr);
    EXPECT_EQ(frontend_url(build)->href(), "https://app.example/");
}

}  // namespace
}  // namespace morvik::context
