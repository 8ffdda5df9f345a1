/*
 * Checks the rules that the built catalogue follows as a whole: its manifests and their sizes, the
 * pairing of allow and deny permissions, and what the default sets may refer to. The tests share
 * one catalogue, built on first use, and reach a manifest through a lookup that throws on an
 * unknown key. Most rules are checked by walking the stored data, so they also apply to entries
 * added later, while the sizes and a few orders are written out.
 */
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "acl/catalogue.hpp"

namespace morvik::acl {
namespace {

// The catalogue lives until the program ends, so the references that manifest() returns into it
// stay valid throughout a test.
const Catalogue& catalogue() {
    static const Catalogue built = build_catalogue();
    return built;
}

// By value: GCC 14 takes a reference to a temporary argument for a reference
// the result might keep.
const Manifest& manifest(std::string_view key) {
    const auto found = catalogue().find(std::string(key));
    if (found == catalogue().end()) throw std::runtime_error("no manifest " + std::string(key));
    return found->second;
}

// Expects a permission with exactly one command, in either list. An allowed command is taken first
// if both lists are filled, and at(0) throws if both are empty.
std::string only_command(const Permission& permission) {
    return permission.allowed_commands.empty() ? permission.denied_commands.at(0)
                                               : permission.allowed_commands.at(0);
}

TEST(AclCatalogue, HoldsTheElevenManifestsInByteOrder) {
    std::vector<std::string> keys;
    for (const auto& [key, m] : catalogue()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image",
                                              "core:menu", "core:path", "core:resources",
                                              "core:tray", "core:webview", "core:window", "log"}));
}

TEST(AclCatalogue, ManifestSizes) {
    struct Row {
        std::string key;
        std::size_t commands, permissions, default_members;
    };
    // Apart from "core", which has no commands, each row has twice as many permissions as
    // commands: 14 commands in core:app make 28 permissions.
    const std::vector<Row> rows{
        {"core", 0, 0, 9},
        {"core:app", 14, 28, 7},
        {"core:event", 4, 8, 4},
        {"core:image", 5, 10, 5},
        {"core:menu", 22, 44, 22},
        {"core:path", 8, 16, 8},
        {"core:resources", 1, 2, 1},
        {"core:tray", 11, 22, 11},
        {"core:webview", 18, 36, 4},
        {"core:window", 76, 152, 26},
        {"log", 1, 2, 1},
    };
    std::size_t all_commands = 0, all_permissions = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const Manifest& m = manifest(row.key);
        // A set, so that the allow and deny permissions of one command count it once.
        std::set<std::string> commands;
        for (const auto& [name, permission] : m.permissions)
            commands.insert(only_command(permission));
        EXPECT_EQ(commands.size(), row.commands);
        EXPECT_EQ(m.permissions.size(), row.permissions);
        ASSERT_TRUE(m.default_set.has_value());
        EXPECT_EQ(m.default_set->members.size(), row.default_members);
        EXPECT_TRUE(m.sets.empty());
        all_commands += commands.size();
        all_permissions += m.permissions.size();
    }
    // Adds up the families' own counts, so a command name used by several families, such as "new",
    // counts once for each of them.
    EXPECT_EQ(all_commands, 160u);
    EXPECT_EQ(all_permissions, 320u);
}

// "core" grants nothing through permissions of its own; it only gathers the default sets of the
// other core manifests. The member order is part of the expectation.
TEST(AclCatalogue, CoreHoldsOnlyItsDefaultSetOfFamilyDefaults) {
    const Manifest& core = manifest("core");
    EXPECT_TRUE(core.permissions.empty());
    ASSERT_TRUE(core.default_set.has_value());
    EXPECT_EQ(core.default_set->members,
              (std::vector<std::string>{
                  "core:path:default", "core:event:default", "core:window:default",
                  "core:webview:default", "core:app:default", "core:image:default",
                  "core:resources:default", "core:menu:default", "core:tray:default"}));
}

TEST(AclCatalogue, EveryPermissionFollowsTheAllowDenyRule) {
    for (const auto& [key, m] : catalogue()) {
        for (const auto& [name, p] : m.permissions) {
            SCOPED_TRACE(key + " " + name);
            EXPECT_EQ(p.identifier, name);
            EXPECT_FALSE(p.description.has_value());
            EXPECT_FALSE(p.scope_allow.has_value());
            EXPECT_FALSE(p.scope_deny.has_value());
            // Exactly one command, in exactly one list.
            ASSERT_EQ(p.allowed_commands.size() + p.denied_commands.size(), 1u);
            // The assertion above makes this call valid, as it rules out a permission with no
            // command or with two.
            std::string command = only_command(p);
            std::replace(command.begin(), command.end(), '_', '-');
            const bool allow = !p.allowed_commands.empty();
            EXPECT_EQ(name, (allow ? "allow-" : "deny-") + command);
            // Each permission has its twin of the other kind for the same command.
            const auto twin = m.permissions.find((allow ? "deny-" : "allow-") + command);
            ASSERT_NE(twin, m.permissions.end());
            // The twin was found by its hyphenated name, so the commands themselves are compared
            // as well.
            EXPECT_EQ(only_command(twin->second), only_command(p));
        }
    }
}

// The same permission name exists in three manifests, and the manifest key decides which command
// it reaches.
TEST(AclCatalogue, AllowNewIsOwnedByEachOfItsManifests) {
    for (const std::string key : {"core:image", "core:menu", "core:tray"}) {
        SCOPED_TRACE(key);
        const Permission& p = manifest(key).permissions.at("allow-new");
        EXPECT_EQ(p.allowed_commands, std::vector<std::string>{"new"});
        // Dropping the five characters of "core:" leaves the family name, so
        // "core:image:allow-new" must expand to "plugin:image|new".
        const Expansion reached = expand(catalogue(), key + ":allow-new");
        EXPECT_EQ(reached.allowed, std::vector<std::string>{"plugin:" + key.substr(5) + "|new"});
    }
    // Compares addresses: these are separate objects, not one shared permission.
    EXPECT_NE(&manifest("core:image").permissions.at("allow-new"),
              &manifest("core:menu").permissions.at("allow-new"));
    EXPECT_TRUE(manifest("core:resources").permissions.contains("allow-close"));
    EXPECT_TRUE(manifest("core:window").permissions.contains("allow-close"));
}

TEST(AclCatalogue, DefaultSetsNameOnlyAllowPermissionsThatExist) {
    for (const auto& [key, m] : catalogue()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(m.default_set.has_value());
        EXPECT_EQ(m.default_set->identifier, "default");
        EXPECT_EQ(m.default_set->description, "");
        std::set<std::string> distinct;
        for (const auto& member : m.default_set->members) {
            SCOPED_TRACE(member);
            // insert() reports false for a repeated member, so this rejects duplicates.
            EXPECT_TRUE(distinct.insert(member).second);
            if (key == "core") {
                ASSERT_TRUE(member.ends_with(":default"));
                // Cuts off the 8 characters of ":default", so "core:path:default" is looked up as
                // "core:path". The assertion before it ensures the member is long enough for the
                // subtraction.
                EXPECT_TRUE(catalogue().contains(member.substr(0, member.size() - 8)));
            } else {
                EXPECT_TRUE(member.starts_with("allow-"));
                EXPECT_TRUE(m.permissions.contains(member));
            }
        }
    }
}

// Lists the families whose default set leaves out none of their commands. core:app, core:webview
// and core:window are absent because their defaults cover only a part, such as 7 of 14 commands in
// core:app.
TEST(AclCatalogue, WholeFamilyDefaultSetsHoldEveryAllowPermission) {
    for (const std::string key : {"core:event", "core:image", "core:menu", "core:path",
                                  "core:resources", "core:tray", "log"}) {
        SCOPED_TRACE(key);
        const Manifest& m = manifest(key);
        std::set<std::string> allows;
        for (const auto& [name, p] : m.permissions) {
            if (!p.allowed_commands.empty()) allows.insert(name);
        }
        const auto& members = m.default_set->members;
        // Compared as sets, since the order is checked elsewhere.
        EXPECT_EQ(std::set<std::string>(members.begin(), members.end()), allows);
    }
}

TEST(AclCatalogue, DefaultSetMembersKeepTheirStoredOrder) {
    EXPECT_EQ(manifest("core:event").default_set->members,
              (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit",
                                        "allow-emit-to"}));
    EXPECT_EQ(manifest("core:webview").default_set->members,
              (std::vector<std::string>{"allow-get-all-webviews", "allow-webview-position",
                                        "allow-webview-size", "allow-internal-toggle-devtools"}));
}

TEST(AclCatalogue, LogIsPresentWithItsTwoPermissions) {
    const Manifest& log = manifest("log");
    std::vector<std::string> names;
    for (const auto& [name, p] : log.permissions) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"allow-log", "deny-log"}));
}

}  // namespace
}  // namespace morvik::acl
