/*
 * Checks the path from a command key to its outcome: splitting the key, deciding it against the
 * grant table, and classifying the calling page as local or remote. The decision tests run on the
 * program's real catalogue and grant table, and turn each outcome into one line of text so that a
 * table row can state it in full. The fixture's default authority leaves application commands
 * unchecked; one test builds a second authority with that check switched on.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acl/catalogue.hpp"
#include "acl/dispatch.hpp"

namespace morvik::acl {
namespace {

Url url(std::string_view text) {
    auto parsed = Url::parse(text);
    if (!parsed) throw std::runtime_error("bad url " + std::string(text) + ": " + parsed.error());
    return std::move(*parsed);
}

// One line per outcome, so that a table can state it whole.
std::string describe(const Dispatch& outcome) {
    // Has one overload per kind of outcome, so std::visit stops compiling if a kind is added that
    // none of them accepts.
    struct Describe {
        std::string operator()(const Refuse& r) const { return "refuse: " + r.message; }
        std::string operator()(const ToFamily& f) const {
            return "family " + f.family + " command " + f.command + " grants " +
                   std::to_string(f.grants.size());
        }
        std::string operator()(const ToAppHandler& a) const {
            return "app '" + a.key + "' grants " + std::to_string(a.grants.size());
        }
    };
    return std::visit(Describe{}, outcome);
}

// The prefix must match exactly, including its case and the colon. The family runs to the first
// "|" and the command to the next one, with the rest dropped: "plugin:window|title|x" gives
// "window" and "title", while "plugin:window||x" gives an empty command. Missing parts come back
// empty and do not make the split fail.
TEST(AclDispatch, SplitsPluginKeys) {
    struct Case {
        std::string key;
        bool plugin;
        std::string family, command;
    };
    const std::vector<Case> cases{
        {"plugin:window|title", true, "window", "title"},
        {"plugin:window", true, "window", ""},
        {"plugin:window|title|x", true, "window", "title"},
        {"plugin:window||x", true, "window", ""},
        {"plugin:|x", true, "", "x"},
        {"plugin:", true, "", ""},
        {"plugin:__CORVA_CHANNEL__|fetch", true, "__CORVA_CHANNEL__", "fetch"},
        {"Plugin:window|title", false, "", ""},
        {" plugin:window|title", false, "", ""},
        {"plugin", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto split = split_plugin_key(c.key);
        // Stops the test on a mismatch; the check of the parts then runs only for keys that did
        // split.
        ASSERT_EQ(split.has_value(), c.plugin);
        if (split) {
            EXPECT_EQ(split->family, c.family);
            EXPECT_EQ(split->command, c.command);
        }
    }
}

TEST(AclDispatch, RefusalTexts) {
    EXPECT_EQ(not_allowed_message("plugin:window|title"),
              "Command plugin:window|title not allowed by ACL");
    EXPECT_EQ(plugin_not_found_message("tray"), "plugin tray not found");
    EXPECT_EQ(command_not_found_message("title"), "Command title not found");
    // An empty command leaves two spaces in the text, as the message is not tidied up.
    EXPECT_EQ(command_not_found_message(""), "Command  not found");
}

class AclDecision : public ::testing::Test {
  protected:
    AclDecision() : shared_(make_authority(false)) {}

    // The order matters: the grant table is built from the catalogue before the catalogue is moved
    // away, and the flag is set before the table goes into the Authority.
    static Authority make_authority(bool check_app_commands) {
        Catalogue catalogue = build_catalogue();
        GrantTable table = build_grant_table(catalogue);
        table.check_app_commands = check_app_commands;
        return Authority(std::move(catalogue), std::move(table));
    }

    // The window label also serves as the web-view label in run(), and `local` chooses between the
    // application itself and the dashboard page as the caller.
    struct Case {
        std::string key;
        std::string window;
        bool local;
        std::string outcome;
    };

    static void run(const SharedAuthority& authority, const std::vector<Case>& cases) {
        // Stands for all remote callers in these tables; the program's grant table is expected to
        // give it nothing.
        const CallOrigin dashboard = RemoteOrigin{url("https://dashboard.morvik.app/")};
        for (const Case& c : cases) {
            SCOPED_TRACE("key '" + c.key + "' window " + c.window +
                         (c.local ? " local" : " remote"));
            // Dispatch takes the window label as a function to call. The lambda refers to the
            // current case, which outlives the call.
            const auto label = [&c] { return c.window; };
            const CallOrigin origin = c.local ? CallOrigin{LocalOrigin{}} : dashboard;
            EXPECT_EQ(describe(dispatch(authority, c.key, label, c.window, origin)), c.outcome);
        }
    }

    SharedAuthority shared_;
};

TEST_F(AclDecision, DecidesEachCallOnTheGrantTable) {
    // The check is made on the whole key, not on its split parts: "plugin:window|title|x" would
    // split into a granted command, yet it is refused because that exact key has no grant. The
    // channel fetch key is the exception that passes with 0 grants from any window or origin
    // listed here, and it too must match exactly, so the same key with "|x" added is refused.
    const std::vector<Case> cases{
        {"plugin:window|title", "main", true, "family window command title grants 1"},
        {"plugin:event|listen", "main", true, "family event command listen grants 1"},
        {"plugin:window|title", "other", true,
         "refuse: Command plugin:window|title not allowed by ACL"},
        {"plugin:window|title", "Main", true,
         "refuse: Command plugin:window|title not allowed by ACL"},
        {"plugin:window|title", "main", false,
         "refuse: Command plugin:window|title not allowed by ACL"},
        {"plugin:event|listen", "main", false,
         "refuse: Command plugin:event|listen not allowed by ACL"},
        {"plugin:window|internal_toggle_maximize", "main", false,
         "refuse: Command plugin:window|internal_toggle_maximize not allowed by ACL"},
        {"plugin:window|set_title", "main", true,
         "refuse: Command plugin:window|set_title not allowed by ACL"},
        {"plugin:window|set_title", "other", true,
         "refuse: Command plugin:window|set_title not allowed by ACL"},
        {"plugin:window|set_title", "main", false,
         "refuse: Command plugin:window|set_title not allowed by ACL"},
        {"plugin:window|Title", "main", true,
         "refuse: Command plugin:window|Title not allowed by ACL"},
        {"plugin:Window|title", "main", true,
         "refuse: Command plugin:Window|title not allowed by ACL"},
        {"plugin:window|title ", "main", true,
         "refuse: Command plugin:window|title  not allowed by ACL"},
        {"plugin:window| title", "main", true,
         "refuse: Command plugin:window| title not allowed by ACL"},
        // Without the exact prefix a key is the application's, and unchecked.
        {"PLUGIN:window|title", "main", true, "app 'PLUGIN:window|title' grants 0"},
        {" plugin:window|title", "main", true, "app ' plugin:window|title' grants 0"},
        // Granted, though no tray family answers it.
        {"plugin:tray|new", "main", true, "family tray command new grants 1"},
        {"plugin:tray|new", "main", false, "refuse: Command plugin:tray|new not allowed by ACL"},
        {"plugin:window", "main", true, "refuse: Command plugin:window not allowed by ACL"},
        {"plugin:window|title|x", "main", true,
         "refuse: Command plugin:window|title|x not allowed by ACL"},
        {"plugin:", "main", true, "refuse: Command plugin: not allowed by ACL"},
        {"plugin:__CORVA_CHANNEL__|fetch", "main", false,
         "family __CORVA_CHANNEL__ command fetch grants 0"},
        {"plugin:__CORVA_CHANNEL__|fetch", "other", true,
         "family __CORVA_CHANNEL__ command fetch grants 0"},
        {"plugin:__CORVA_CHANNEL__|fetch|x", "main", false,
         "refuse: Command plugin:__CORVA_CHANNEL__|fetch|x not allowed by ACL"},
        {"x", "main", false, "app 'x' grants 0"},
        {"x", "other", true, "app 'x' grants 0"},
        {"", "main", false, "app '' grants 0"},
    };
    run(shared_, cases);
}

// With the flag on, an application key needs a grant like any other, so "x" and the empty key are
// refused where the previous test let them through with 0 grants. Plugin keys and the channel
// fetch key come out the same either way.
TEST_F(AclDecision, TheFlagPutsApplicationKeysToTheCheck) {
    const SharedAuthority checking(make_authority(true));
    const std::vector<Case> cases{
        {"x", "main", true, "refuse: Command x not allowed by ACL"},
        {"", "main", false, "refuse: Command  not allowed by ACL"},
        {"plugin:window|title", "main", true, "family window command title grants 1"},
        {"plugin:__CORVA_CHANNEL__|fetch", "main", false,
         "family __CORVA_CHANNEL__ command fetch grants 0"},
    };
    run(checking, cases);
}

// Takes its cases from the grant table itself, so a command granted later is covered without a new
// row here. It uses the window "main", so that the remote origin, not an unknown label, is what
// the refusal rests on.
TEST_F(AclDecision, EveryGrantedKeyIsRefusedToTheDashboard) {
    std::vector<Case> cases;
    for (const auto& [key, entries] : build_grant_table(build_catalogue()).allowed) {
        cases.push_back({key, "main", false, "refuse: Command " + key + " not allowed by ACL"});
    }
    run(shared_, cases);
}

TEST(AclOrigin, ClassifiesPageUrls) {
    struct Case {
        std::string page, app;
        std::vector<std::string> schemes;
        bool local;
    };
    const std::vector<Case> cases{
        {"corva://localhost/index.html", "corva://localhost", {}, true},
        {"corva://localhost", "https://app.example.com/", {}, true},
        {"corva://LOCALHOST/", "https://app.example.com/", {}, false},
        {"corva://localhost.evil/", "https://app.example.com/", {}, false},
        {"corva://other/", "corva://localhost", {}, false},
        {"https://dashboard.morvik.app/", "corva://localhost", {}, false},
        {"http://127.0.0.1:8080", "corva://localhost", {}, false},
        {"ipc://localhost", "corva://localhost", {}, false},
        {"https://app.example.com/page?q", "https://app.example.com/", {}, true},
        {"https://app.example.com:443/", "https://app.example.com/", {}, true},
        {"https://app.example.com:444/", "https://app.example.com/", {}, false},
        {"http://app.example.com/", "https://app.example.com/", {}, false},
        {"https://sub.app.example.com/", "https://app.example.com/", {}, false},
        {"myapp://anything/x", "corva://localhost", {"myapp"}, true},
        {"other://anything/x", "corva://localhost", {"myapp"}, false},
        // An application URL that cannot be a base shares nothing with a page.
        {"mailto:someone", "mailto:someone", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page + " under " + c.app);
        const Url page = url(c.page);
        const CallOrigin origin = classify_origin(page, url(c.app), c.schemes);
        EXPECT_EQ(std::holds_alternative<LocalOrigin>(origin), c.local);
        // A remote origin has to carry the page's URL unchanged, because remote grants are matched
        // against that URL.
        if (const auto* remote = std::get_if<RemoteOrigin>(&origin)) {
            EXPECT_EQ(remote->url, page);
        }
    }
}

}  // namespace
}  // namespace morvik::acl
