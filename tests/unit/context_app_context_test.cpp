/*
 * Builds the whole application context from a dashboard address, a version and an asset set, and
 * checks the parts that come out of it. The successful cases look at the package record, the
 * configuration, the access rules and the assets. The failing ones check that a bad address or
 * version ends in a Panic whose report names the bad text.
 */
#include "context/app_context.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "common/panic.hpp"

namespace morvik::context {
namespace {

using testing::HasSubstr;

TEST(BuildContext, HoldsThisProgramsRecord) {
    AppContext context = build_context_with("https://dashboard.example.org/", "1.0.1", AssetSet{});

    EXPECT_EQ(context.package.name, "Morvik");
    EXPECT_EQ(context.package.version, (SemVer{1, 0, 1, {}, {}}));
    EXPECT_EQ(context.package.version.to_string(), "1.0.1");
    EXPECT_EQ(context.package.authors.size(), 3u);
    EXPECT_EQ(context.package.description, "Morvik");
    EXPECT_EQ(context.package.short_name, "morvik");

    // Addresses are compared, so the context has to point at the shared icon and not at a copy of
    // it.
    EXPECT_EQ(context.default_icon, &default_window_icon());
    EXPECT_FALSE(context.app_icon);
    EXPECT_EQ(context.pattern, Pattern::brownfield);
    EXPECT_FALSE(context.plugin_scripts) << "no global script API reaches pages";
    EXPECT_FALSE(context.assets.get("index.html"));
    EXPECT_TRUE(context.assets.keys().empty());

    ASSERT_EQ(context.config.app.windows.size(), 1u);
    EXPECT_EQ(std::get<ExternalUrl>(context.config.app.windows[0].url).url.href(),
              "https://dashboard.example.org/");
    EXPECT_EQ(context.config.identity.version, "1.0.1");
}

TEST(BuildContext, AuthorityIsBuiltFromTheCatalogueAndGrantTable) {
    AppContext context = build_context_with("https://dashboard.example.org/", "1.0.1", AssetSet{});
    // The assertion stops the test here, since the lines below dereference the pointer.
    ASSERT_NE(context.authority, nullptr);
    // The window label is passed as a function to call, unlike the webview label, which is passed
    // as text.
    auto main_label = [] { return std::string("main"); };
    EXPECT_TRUE(
        context.authority->decide("plugin:app|version", main_label, "main", acl::LocalOrigin{})
            .grants)
        << "local pages of the main window may ask for the version";
    auto dashboard = Url::parse("https://dashboard.example.org/");
    ASSERT_TRUE(dashboard);
    // Command and labels are the same as above and just the origin differs, so the refusal can
    // come only from the page being remote.
    EXPECT_FALSE(
        context.authority
            ->decide("plugin:app|version", main_label, "main", acl::RemoteOrigin{*dashboard})
            .grants)
        << "the dashboard is a remote page";
}

TEST(BuildContext, KeepsTheAssetSetItIsGiven) {
    // The asset refers to these bytes without copying them, so they need static storage to outlive
    // any set that holds it.
    static constexpr std::array<std::uint8_t, 2> bytes{'h', 'i'};
    AssetSet::Map map;
    map.emplace("index.html", Asset{bytes, {}, {}});
    AppContext context =
        build_context_with("https://dashboard.example.org/", "1.0.1", AssetSet(std::move(map)));
    EXPECT_TRUE(context.assets.contains("index.html"));
}

struct Failing {
    const char* url;
    const char* version;
    const char* named;  // what the report must name
};

class BuildContextFails : public testing::TestWithParam<Failing> {};

TEST_P(BuildContextFails, WithAReportNamingTheParseError) {
    const auto& c = GetParam();
    // The capture must start before the call, because the report goes to stderr before the
    // exception reaches the test. Reading the captured text also ends the capture.
    testing::internal::CaptureStderr();
    EXPECT_THROW(build_context_with(c.url, c.version, AssetSet{}), Panic);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_THAT(report, HasSubstr(" panicked at "));
    EXPECT_THAT(report, HasSubstr(c.named));
}

// "1.0" fails because a semantic version needs three numbers. In the last row both inputs are bad,
// and the report must name the address.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildContextFails,
    testing::Values(
        Failing{"https://dashboard.example.org/", "1.0", "invalid semantic version `1.0`"},
        Failing{"https://dashboard.example.org/", "one", "invalid semantic version `one`"},
        Failing{"dashboard.example.org", "1.0.1",
                "invalid dashboard address `dashboard.example.org`"},
        // The address is parsed before the version.
        Failing{"relative/path", "bad", "invalid dashboard address `relative/path`"}));

}  // namespace
}  // namespace morvik::context
