/*
 * Checks the registry of built-in command families: which names it holds, and how dispatch treats
 * known commands, unknown commands and families that were never registered. The return value of
 * dispatch tells whether the call was answered, and a false result must leave the reply untouched
 * for the caller to deal with.
 */
#include "bridge/families.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_support.hpp"

namespace morvik::bridge {
namespace {

using namespace testing;

TEST(BuiltinFamilies, AreRegisteredInOrderWithoutATrayFamily) {
    // Both are declared before the registry, so they are destroyed after it.
    ChannelStore channels;
    QueuedTasks tasks;
    const auto registry = make_builtin_families(acl::build_catalogue(), channels, tasks);
    EXPECT_EQ(registry.names(),
              (std::vector<std::string_view>{"path", "event", "window", "webview", "app",
                                             "resources", "image", "menu", "__CORVA_CHANNEL__"}));
}

struct FamilyCase {
    const char* family;
    const char* command;
    bool handled;
    const char* answer;  // when handled
};

TEST(BuiltinFamilies, KnowTheirCatalogueCommandsOnly) {
    // Names are matched exactly, so Title is unknown although title exists, and new does not count
    // for path although other families have it. The tray and log commands have no registered
    // family, yet they count as handled because dispatch itself sends the refusal.
    const std::vector<FamilyCase> cases{
        {"window", "title", true,
         "command `title` of plugin `window` is not available in this build"},
        {"window", "set_title", true,
         "command `set_title` of plugin `window` is not available in this build"},
        {"menu", "set_as_help_menu_for_nsapp", true,
         "command `set_as_help_menu_for_nsapp` of plugin `menu` is not available in this build"},
        {"resources", "close", true,
         "command `close` of plugin `resources` is not available in this build"},
        {"window", "nope", false, nullptr},
        {"window", "", false, nullptr},
        {"window", "Title", false, nullptr},
        {"path", "new", false, nullptr},
        {"__CORVA_CHANNEL__", "push", false, nullptr},
        {"tray", "new", true, "plugin tray not found"},
        {"log", "log", true, "plugin log not found"},
    };
    for (const auto& c : cases) {
        ChannelStore channels;
        QueuedTasks tasks;
        auto registry = make_builtin_families(acl::build_catalogue(), channels, tasks);
        Replies replies;
        CommandCall call{caller(), c.command, nlohmann::json::object(),
                         {},       {},        ReplyHandle(replies.route())};
        EXPECT_EQ(registry.dispatch(c.family, call), c.handled) << c.family << "|" << c.command;
        if (c.handled) {
            // Only a handled case may be compared: answer is null in the others, and comparing a
            // string with a null char pointer is undefined.
            EXPECT_EQ(replies.failure_text(), c.answer) << c.family << "|" << c.command;
        } else {
            EXPECT_TRUE(replies.got.empty());
        }
    }
}

}  // namespace
}  // namespace morvik::bridge
