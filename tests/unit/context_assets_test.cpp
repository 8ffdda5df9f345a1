/*
 * Checks lookup in the set of embedded files and the script and style hashes that go with them,
 * first on an empty set and then on one with two files.
 */
#include "context/assets.hpp"

#include <gtest/gtest.h>

#include <array>

namespace morvik::context {
namespace {

TEST(AssetSet, EmptySetMissesEveryKey) {
    const AssetSet assets;
    for (const char* key : {"index.html", "", "/", "app/main.js", "index.html/index.html"}) {
        EXPECT_FALSE(assets.get(key)) << key;
        EXPECT_FALSE(assets.contains(key)) << key;
        // A missing key gives an empty list here because the set has no global hashes either.
        EXPECT_TRUE(assets.script_hashes(key).empty()) << key;
        EXPECT_TRUE(assets.style_hashes(key).empty()) << key;
    }
    EXPECT_TRUE(assets.keys().empty());
    assets.setup();
}

// Kept at namespace scope so that the bytes outlive the set that refers to them.
constexpr std::array<std::uint8_t, 3> page_bytes{'<', 'p', '>'};

TEST(AssetSet, FindsExactKeysOnlyAndJoinsGlobalAndPageHashes) {
    AssetSet::Map map;
    map.emplace("index.html", Asset{page_bytes, {"sha256-page-script"}, {"sha256-page-style"}});
    map.emplace("app/main.js", Asset{page_bytes, {}, {}});
    const AssetSet assets(std::move(map), {"sha256-global-script"}, {"sha256-global-style"});

    auto page = assets.get("index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bytes.data(), page_bytes.data()) << "bytes are served, not copied";
    EXPECT_TRUE(assets.contains("app/main.js"));
    // Keys are matched as whole texts: a leading or trailing slash, another case or a mere folder
    // name is a miss.
    for (const char* near_miss : {"/index.html", "index", "Index.html", "app/main.js/", "app"}) {
        EXPECT_FALSE(assets.contains(near_miss)) << near_miss;
    }
    // The keys come back sorted, although index.html was added first.
    EXPECT_EQ(assets.keys(), (std::vector<std::string_view>{"app/main.js", "index.html"}));
    EXPECT_EQ(assets.script_hashes("index.html"),
              (std::vector<std::string>{"sha256-global-script", "sha256-page-script"}));
    EXPECT_EQ(assets.style_hashes("index.html"),
              (std::vector<std::string>{"sha256-global-style", "sha256-page-style"}));
    // Global hashes apply even to a key without a file.
    EXPECT_EQ(assets.script_hashes("missing.html"),
              (std::vector<std::string>{"sha256-global-script"}));
}

}  // namespace
}  // namespace morvik::context
