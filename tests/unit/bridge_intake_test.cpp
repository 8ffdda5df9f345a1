/*
 * Follows a call from the page through the intake: the invoke key is checked first, then the
 * origin and the grants, then the family that should run the command, and a reply reaches the page
 * through a handle that answers once. Each test builds a Bridge with its recorded reports and
 * queued tasks, sends a request and reads the reply text to learn which stage stopped it. The
 * later tests take the parts alone: reply handles, argument lookup and the header map.
 */
#include "bridge/intake.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bridge_support.hpp"

namespace morvik::bridge {
namespace {

using namespace testing;
using Json = nlohmann::json;

constexpr const char* local_page = "corva://localhost/index.html";
// Since no window command is implemented here, this text is the sign of success: the call passed
// the grant check and reached its family.
constexpr const char* not_available =
    "command `title` of plugin `window` is not available in this build";

struct DispatchCase {
    const char* origin;
    const char* window;
    const char* key;
    const char* answer;
};

TEST(Intake, AnswersEachCallByOriginGrantAndFamily) {
    // The same key gives different answers by origin and window, because the grants are for local
    // pages in main. A key without the plugin: prefix skips the grant check and is simply not
    // found, even from the dashboard. The channel's fetch is exempt as well and fails only for
    // want of its header, but other commands of that family are not.
    const std::vector<DispatchCase> cases{
        {dashboard.data(), "main", "plugin:window|title",
         "Command plugin:window|title not allowed by ACL"},
        {dashboard.data(), "main", "plugin:event|listen",
         "Command plugin:event|listen not allowed by ACL"},
        {dashboard.data(), "main", "plugin:window|start_dragging",
         "Command plugin:window|start_dragging not allowed by ACL"},
        {local_page, "main", "plugin:window|title", not_available},
        {local_page, "main", "plugin:window|title|x",
         "Command plugin:window|title|x not allowed by ACL"},
        {local_page, "other", "plugin:window|title",
         "Command plugin:window|title not allowed by ACL"},
        {local_page, "main", "plugin:window|set_title",
         "Command plugin:window|set_title not allowed by ACL"},
        {local_page, "main", "plugin:Window|title",
         "Command plugin:Window|title not allowed by ACL"},
        {local_page, "main", "plugin:window", "Command plugin:window not allowed by ACL"},
        {local_page, "main", "plugin:tray|new", "plugin tray not found"},
        {dashboard.data(), "main", "x", "Command x not found"},
        {local_page, "main", "x", "Command x not found"},
        {dashboard.data(), "main", "", "Command  not found"},
        {dashboard.data(), "main", "plugin:__CORVA_CHANNEL__|fetch", "missing channel id header"},
        {dashboard.data(), "main", "plugin:__CORVA_CHANNEL__|other",
         "Command plugin:__CORVA_CHANNEL__|other not allowed by ACL"},
    };
    for (const auto& c : cases) {
        Bridge bridge;
        Replies replies;
        bridge.intake.handle(bridge.request(c.key, c.origin), caller(c.window), replies.route());
        EXPECT_EQ(replies.failure_text(), c.answer) << c.key << " from " << c.origin;
        // A refusal goes back to the page alone; the report is kept for calls with a wrong key.
        EXPECT_TRUE(bridge.reported.empty());
    }
}

TEST(Intake, AFrameIsLocalOnlyInsideALocalMainFrameDocument) {
    // The shell's record of the main frame narrows what the call's own
    // origin says: a local origin inside any other document is remote.
    const std::vector<std::tuple<const char*, bool, const char*>> cases{
        {local_page, true, not_available},
        {local_page, false, "Command plugin:window|title not allowed by ACL"},
        {dashboard.data(), true, "Command plugin:window|title not allowed by ACL"},
        {dashboard.data(), false, "Command plugin:window|title not allowed by ACL"},
    };
    for (const auto& [origin, in_local_document, answer] : cases) {
        Bridge bridge;
        Replies replies;
        auto from = caller();
        // Each of the two conditions can refuse by itself, so only the first case, with both true,
        // gets as far as the window family.
        from.in_local_document = in_local_document;
        bridge.intake.handle(bridge.request("plugin:window|title", origin), std::move(from),
                             replies.route());
        EXPECT_EQ(replies.failure_text(), answer) << origin << " " << in_local_document;
    }
}

TEST(Intake, UnknownCommandOfAKnownFamilyIsNotFound) {
    // A table that grants a name the family does not know.
    auto catalogue = acl::build_catalogue();
    acl::GrantTable table;
    // The built catalogue would never lead to this grant, so it is entered by hand: local context,
    // window main, no webview patterns and no scope. The call then passes the check, and the
    // family's false result is what produces the answer.
    table.allowed["plugin:window|nope"] = {acl::GrantEntry{acl::LocalContext{}, {"main"}, {}, {}}};
    Bridge bridge(acl::Authority(std::move(catalogue), std::move(table)));
    Replies replies;
    bridge.intake.handle(bridge.request("plugin:window|nope", local_page), caller(),
                         replies.route());
    // This answer names the bare command, while a refusal by the grant check quotes the whole key.
    EXPECT_EQ(replies.failure_text(), "Command nope not found");
}

struct OriginCase {
    const char* app_url;
    std::vector<std::string> schemes;
    const char* page;
    bool local;
};

TEST(Intake, OriginRuleDecidesLocalPages) {
    const std::vector<OriginCase> cases{
        {"corva://localhost", {}, "corva://localhost/index.html", true},
        {"corva://localhost", {}, "corva://localhost", true},
        {"corva://localhost", {}, "corva://other/index.html", false},
        {"corva://localhost", {}, "https://dashboard.morvik.app/", false},
        {"corva://localhost", {}, "http://localhost/", false},
        {"corva://localhost", {}, "ipc://localhost/", false},
        {"https://app.example:8443/", {}, "https://app.example:8443/page", true},
        {"https://app.example:8443/", {}, "https://app.example/page", false},
        {"https://app.example/", {}, "https://app.example:443/page", true},
        {"https://app.example/", {}, "http://app.example/page", false},
        {"corva://localhost", {"myapp"}, "myapp://anything/here", true},
    };
    for (const auto& c : cases) {
        Bridge bridge(program_authority(), c.app_url, c.schemes);
        Replies replies;
        bridge.intake.handle(bridge.request("plugin:window|title", c.page), caller(),
                             replies.route());
        const std::string expected =
            c.local ? not_available : "Command plugin:window|title not allowed by ACL";
        EXPECT_EQ(replies.failure_text(), expected) << c.page << " under " << c.app_url;
    }
}

TEST(Intake, WrongKeyIsDroppedWithOneLineThatHidesBothKeys) {
    // Besides an empty and a one-letter key, three candidates differ only in their ending, so a
    // comparison of leading characters alone could not tell them apart.
    const std::vector<std::string> wrong_keys{"", "Kp7#a9w&Zq)Xe2!mB4v", "Kp7#a9w&Zq)Xe2!mB4v^^",
                                              "Kp7#a9w&Zq)Xe2!mB4v_", "x"};
    for (const auto& wrong : wrong_keys) {
        Bridge bridge;
        Replies replies;
        // Even the exempt channel command runs nothing without the key.
        bridge.intake.handle(
            bridge.request("plugin:__CORVA_CHANNEL__|fetch", local_page, Json::object(), {}, wrong),
            caller(), replies.route());
        // The page gets no reply at all, not even a failure; the single report line is the only
        // trace of the call.
        EXPECT_TRUE(replies.got.empty()) << wrong;
        ASSERT_EQ(bridge.reported.size(), 1U) << wrong;
        const auto& line = bridge.reported[0];
        EXPECT_EQ(line,
                  "invoke key mismatch: the call to `plugin:__CORVA_CHANNEL__|fetch` presented a "
                  "wrong invoke key and was dropped");
        EXPECT_EQ(line.find(test_invoke_key), std::string::npos);
    }
}

TEST(Intake, MismatchLineEscapesAndBoundsThePageChosenCommand) {
    Bridge bridge;
    // The command is chosen by the page and ends up in a log line. Control bytes, bytes outside
    // ASCII and the backtick that closes the quotation are written as \x and two hex digits, so a
    // newline becomes \x0a and cannot start a second line.
    EXPECT_FALSE(bridge.intake.check_invoke_key("wrong", "a\x1b[2J`\n\xff"));
    // Of the 500 letters the line keeps 64 and then adds three dots, so a page cannot flood the
    // log with one long name.
    EXPECT_FALSE(bridge.intake.check_invoke_key("wrong", std::string(500, 'k')));
    ASSERT_EQ(bridge.reported.size(), 2U);
    EXPECT_EQ(bridge.reported[0],
              "invoke key mismatch: the call to `a\\x1b[2J\\x60\\x0a\\xff` presented a wrong "
              "invoke key and was dropped");
    EXPECT_EQ(bridge.reported[1], "invoke key mismatch: the call to `" + std::string(64, 'k') +
                                      "...` presented a wrong invoke key and was dropped");
}

TEST(Intake, TaskCommandsAnswerFromTheirTask) {
    Bridge bridge;
    Replies replies;
    bridge.intake.handle(bridge.request("plugin:image|from_path", local_page), caller(),
                         replies.route());
    // The command only queues a task, so there must be no answer until run_all has executed it.
    EXPECT_TRUE(replies.got.empty());
    ASSERT_EQ(bridge.tasks.queued.size(), 1U);
    bridge.tasks.run_all();
    EXPECT_EQ(replies.failure_text(),
              "command `from_path` of plugin `image` is not available in this build");
}

TEST(ReplyHandle, AnswersOnceEvenWhenThreadsRace) {
    std::atomic<int> delivered{0};
    // The counter is atomic because the route may run on whichever of the eight threads wins, and
    // any second delivery would push it past one.
    const ReplyHandle handle([&](Reply) { ++delivered; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // The handle is shared by reference, which works because the threads are joined before it
        // goes away; i is copied because the loop goes on changing it.
        threads.emplace_back([&handle, i] {
            if (i % 2 == 0) {
                handle.resolve(Json(i));
            } else {
                handle.reject("late");
            }
        });
    }
    // Every thread must have finished before the count is read, or a late second delivery could go
    // unnoticed.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(delivered.load(), 1);
    EXPECT_TRUE(handle.answered());
}

TEST(ReplyHandle, EncodesEachKindOfAnswer) {
    Replies replies;
    // Each answer needs a new handle, since a handle that has answered ignores later calls.
    ReplyHandle(replies.route()).resolve(Json{{"a", 1}});
    // JSON text must be UTF-8, so the library throws when it writes this string. The handle turns
    // that into a failure reply, and the page is not left waiting.
    ReplyHandle(replies.route()).resolve(Json("\xff"));  // cannot be serialised
    ReplyHandle(replies.route()).resolve_bytes(std::string("\x01\x02", 2));
    ReplyHandle(replies.route()).reject("no");
    ReplyHandle(replies.route()).reject(Json{{"code", 7}});
    ASSERT_EQ(replies.got.size(), 5U);
    EXPECT_EQ(std::get<JsonSuccess>(replies.got[0]).json_text, "{\"a\":1}");
    EXPECT_TRUE(std::get<Failure>(replies.got[1])
                    .value.get<std::string>()
                    .starts_with("invalid UTF-8 byte at index 0"));
    EXPECT_EQ(std::get<BytesSuccess>(replies.got[2]).bytes, std::string("\x01\x02", 2));
    EXPECT_EQ(std::get<Failure>(replies.got[3]).value, Json("no"));
    EXPECT_EQ(std::get<Failure>(replies.got[4]).value, (Json{{"code", 7}}));
}

TEST(Arguments, LookupFailuresAreWrappedWithKeyAndCommand) {
    Replies replies;
    // Builds a call that differs only in its body. The reply handle is there to complete the
    // struct; argument reports errors through its return value instead.
    const auto call_with = [&](CallBody body) {
        return CommandCall{caller(), "set_title", std::move(body),
                           {},       {},          ReplyHandle(replies.route())};
    };
    const auto bytes = call_with(Bytes("abc"));
    EXPECT_EQ(argument(bytes, "title").error(),
              "invalid args `title` for command `set_title`: command set_title expected a value "
              "for key title but the IPC call used a bytes payload");

    const auto empty = call_with(Json::object());
    EXPECT_EQ(argument(empty, "title").error(),
              "invalid args `title` for command `set_title`: command set_title missing required "
              "key title");
    // With the third parameter true, a missing key is no error and yields a JSON null, so the
    // caller has to test for null before converting.
    auto optional = argument(empty, "title", true);
    ASSERT_TRUE(optional);
    EXPECT_TRUE(optional->is_null());

    const auto not_object = call_with(Json::array({1}));
    EXPECT_FALSE(argument(not_object, "title"));

    const auto wrong_type = call_with(Json{{"title", 5}});
    // The JSON library's own message begins with a bracketed exception name, and the expected text
    // shows that this prefix is removed before wrapping.
    EXPECT_EQ(argument_as<std::string>(wrong_type, "title").error(),
              "invalid args `title` for command `set_title`: type must be string, but is number");
    const auto good = call_with(Json{{"title", "Morvik"}});
    EXPECT_EQ(argument_as<std::string>(good, "title").value(), "Morvik");
}

TEST(HeaderMap, NamesCompareWithoutCaseAndSetReplacesEveryEntry) {
    HeaderMap map;
    map.add("Corva-Channel-Id", "1");
    // add keeps both entries although the names differ only in case, and get returns the first.
    // set then replaces the pair with a single entry, which the size of 1 confirms.
    map.add("corva-channel-id", "2");
    EXPECT_EQ(map.get("CORVA-CHANNEL-ID"), "1");
    map.set("CORVA-channel-ID", "3");
    EXPECT_EQ(map.size(), 1U);
    EXPECT_EQ(map.get("corva-channel-id"), "3");
    // Names are compared in full, so a leading part of a stored name does not match.
    EXPECT_FALSE(map.contains("Corva-Channel"));
}

}  // namespace
}  // namespace morvik::bridge
