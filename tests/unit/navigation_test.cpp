/*
 * Checks which addresses count as local, whether a navigation loads or is refused, and what the
 * main frame is recorded as holding. The first tests cover the building blocks, LocalAddresses and
 * the scheme read from raw text, on which the navigation rules are expressed. The decision table
 * then passes one request at a time to decide_navigation. The record table replays a list of
 * events into a new MainFrame and compares the state left at the end. Both tables judge against
 * the same program addresses and turn text into URLs through one helper, so text that does not
 * parse arrives as an empty optional.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "navigation/local_addresses.hpp"
#include "navigation/main_frame.hpp"
#include "navigation/navigation_policy.hpp"

namespace morvik::navigation {
namespace {

using Document = MainFrame::Document;

std::optional<Url> address(const std::string& text) {
    auto url = Url::parse(text);
    if (!url) return std::nullopt;
    return std::move(*url);
}

LocalAddresses program_addresses() {
    return LocalAddresses(*Url::parse("corva://localhost"), {});
}

// --- Morvik's own addresses --------------------------------------------------

struct LocalCase {
    std::string app_url;
    std::vector<std::string> schemes;
    std::string address;
    bool local;
};

class Local : public ::testing::TestWithParam<LocalCase> {};

// Both parses are dereferenced without a check, so each row must hold an app URL and an address
// that parse. Text that may not parse belongs in the decision table, which goes through address().
TEST_P(Local, AreThoseTheAccessPolicyTakesForLocal) {
    const auto& c = GetParam();
    const LocalAddresses local(*Url::parse(c.app_url), c.schemes);
    EXPECT_EQ(local.contains(*Url::parse(c.address)), c.local) << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, Local,
    ::testing::Values(LocalCase{"corva://localhost", {}, "corva://localhost/x", true},
                      LocalCase{"corva://localhost", {}, "corva://localhost", true},
                      LocalCase{"corva://localhost", {}, "corva://LOCALHOST/x", false},
                      LocalCase{"corva://localhost", {}, "ipc://localhost/x", false},
                      LocalCase{"corva://localhost", {}, "https://dashboard.morvik.app/", false},
                      LocalCase{"http://127.0.0.1:1430", {}, "http://127.0.0.1:1430/a", true},
                      LocalCase{"http://127.0.0.1:1430", {}, "http://127.0.0.1:1431/a", false},
                      LocalCase{"corva://localhost", {"app"}, "app://anything/x", true}));

struct SchemeCase {
    std::string text;
    // In lower case whatever the case of the text, and empty when the text does not start with a
    // scheme followed by a colon.
    std::string scheme;
};

class SchemeOfText : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SchemeOfText, IsReadAsAUrlParserReadsIt) {
    EXPECT_EQ(scheme_of_text(GetParam().text), GetParam().scheme) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SchemeOfText,
    ::testing::Values(SchemeCase{"corva://localhost/", "corva"},
                      SchemeCase{"CoRvA:localhost", "corva"},
                      SchemeCase{" \x01"
                                 "corva://x",
                                 "corva"},
                      SchemeCase{"co\trv\na://x", "corva"}, SchemeCase{"web+x-1.a:y", "web+x-1.a"},
                      SchemeCase{"1corva://x", ""}, SchemeCase{"corv%61://x", ""},
                      SchemeCase{"/relative:x", ""}, SchemeCase{"corva", ""}, SchemeCase{"", ""}));

// This rule is wider than contains(), as it looks at the scheme alone. "corvax" fails if the
// comparison ever becomes a prefix match, and "" must not match because that is what
// scheme_of_text returns for text without a scheme.
TEST(OwnSchemes, AreTheBridgesAndTheApplicationsWhateverTheHost) {
    const LocalAddresses local(*Url::parse("corva://localhost"), {"app"});
    for (const char* scheme : {"corva", "ipc", "app"}) EXPECT_TRUE(local.own_scheme(scheme));
    for (const char* scheme : {"https", "file", "asset", "corvax", ""})
        EXPECT_FALSE(local.own_scheme(scheme)) << scheme;
}

// --- The navigation decision ------------------------------------------------

struct DecisionCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // What the frame holds when the navigation is asked for; none stands for the first load.
    Document from;
    std::string target;  // as WebKit gives it; it may not parse
    bool redirect;
    bool remote_load_in_flight;
    NavigationOutcome expected;
};

class Decision : public ::testing::TestWithParam<DecisionCase> {};

// Text and parsed URL are both filled from the one string, so a row cannot make them disagree.
// Where the string does not parse, target is empty and the outcome has to come from target_text.
TEST_P(Decision, KeepsPagesThatAreNotLocalOutOfMorviksOwnAddresses) {
    const auto& c = GetParam();
    // Designated initializers must stand in the order in which NavigationRequest declares its
    // members, so reordering the struct means reordering these lines.
    const NavigationRequest request{
        .from = c.from,
        .target_text = c.target,
        .target = address(c.target),
        .redirect = c.redirect,
        .remote_load_in_flight = c.remote_load_in_flight,
    };
    EXPECT_EQ(decide_navigation(request, program_addresses()), c.expected);
}

constexpr auto load = NavigationOutcome::load;
constexpr auto refuse = NavigationOutcome::refuse;
// These two also serve the record tests below: the first lies inside program_addresses(), the
// second outside it.
const char* const own = "corva://localhost/x";
const char* const web = "https://other.example/";

INSTANTIATE_TEST_SUITE_P(
    Navigations, Decision,
    ::testing::Values(
        // Whichever way a remote page leaves for Morvik's own address.
        DecisionCase{"remote_page_to_own", Document::remote_page, own, false, false, refuse},
        DecisionCase{"remote_page_redirect_to_own", Document::remote_page, own, true, true, refuse},
        DecisionCase{"own_page_to_own", Document::own_page, own, false, false, refuse},
        DecisionCase{"own_page_redirect_to_own", Document::own_page, own, true, false, refuse},
        // Morvik's own schemes by scheme, whatever the host or its spelling.
        DecisionCase{"upper_case_host", Document::remote_page, "corva://LOCALHOST/", false, false,
                     refuse},
        DecisionCase{"other_host", Document::remote_page, "corva://evil/", false, false, refuse},
        DecisionCase{"no_slashes", Document::remote_page, "corva:localhost", false, false, refuse},
        DecisionCase{"one_slash", Document::remote_page, "corva:/localhost/x", false, false,
                     refuse},
        DecisionCase{"upper_case_scheme", Document::remote_page, "CORVA://localhost/", false, false,
                     refuse},
        DecisionCase{"escaped_host", Document::remote_page, "corva://%6Cocalhost/", false, false,
                     refuse},
        DecisionCase{"idna_host", Document::remote_page,
                     "corva://\xEF\xBD\x8C\xEF\xBD\x8F\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x8C"
                     "host/",
                     false, false, refuse},
        DecisionCase{"punycode_host", Document::remote_page, "corva://xn--localhost-/", false,
                     false, refuse},
        DecisionCase{"with_port", Document::remote_page, "corva://localhost:1/", false, false,
                     refuse},
        DecisionCase{"with_user", Document::remote_page, "corva://a@localhost/", false, false,
                     refuse},
        DecisionCase{"unparsable_own", Document::remote_page, "corva://[bad/", false, false,
                     refuse},
        DecisionCase{"ipc", Document::remote_page, "ipc://localhost/", false, false, refuse},
        DecisionCase{"ipc_no_slashes", Document::remote_page, "IPC:localhost", false, false,
                     refuse},
        DecisionCase{"ipc_other_host", Document::own_page, "ipc://evil/x", false, false, refuse},
        DecisionCase{"redirect_to_other_host", Document::remote_page, "corva://evil/", true, true,
                     refuse},
        DecisionCase{"first_load_redirected_to_other_host", Document::none, "ipc://x/", true, true,
                     refuse},
        // A local page may go to other hosts of its scheme, which answer nothing.
        DecisionCase{"local_page_to_other_host", Document::local_page, "corva://evil/", false,
                     false, load},
        // Anywhere else it goes as it likes.
        DecisionCase{"remote_page_to_web", Document::remote_page, web, false, true, load},
        DecisionCase{"remote_page_redirect_to_web", Document::remote_page, web, true, true, load},
        DecisionCase{"remote_page_to_unparsable", Document::remote_page, "https://[bad/", false,
                     false, load},
        DecisionCase{"own_page_to_web", Document::own_page, web, false, false, load},
        DecisionCase{"remote_page_to_file", Document::remote_page, "file:///etc/passwd", false,
                     false, refuse},
        DecisionCase{"remote_page_redirect_to_file", Document::remote_page, "file:///etc/passwd",
                     true, true, refuse},
        DecisionCase{"own_page_to_file", Document::own_page, "file:///tmp/x", false, false, refuse},
        DecisionCase{"remote_page_to_file_upper_case", Document::remote_page, "FILE:///etc/passwd",
                     false, false, refuse},
        // A redirect to a file is refused whoever asked, for WebKit ends the
        // web process for it.
        DecisionCase{"local_page_redirect_to_file", Document::local_page, "file:///etc/passwd",
                     true, true, refuse},
        DecisionCase{"first_load_redirected_to_file", Document::none, "file:///etc/passwd", true,
                     true, refuse},
        // A local page, and the first load, may go to Morvik's own addresses,
        // but a server's redirect may not take them there.
        DecisionCase{"local_page_to_own", Document::local_page, own, false, false, load},
        DecisionCase{"local_page_to_web", Document::local_page, web, false, false, load},
        DecisionCase{"local_page_redirect_while_remote_in_flight", Document::local_page, own, true,
                     true, refuse},
        DecisionCase{"local_page_redirect_among_own", Document::local_page, own, true, false, load},
        DecisionCase{"first_load_of_own", Document::none, own, false, false, load},
        DecisionCase{"first_load_of_web", Document::none, web, false, false, load},
        DecisionCase{"first_load_redirected_to_own", Document::none, own, true, true, refuse}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// --- The record of the main frame --------------------------------------------

struct Event {
    // Each kind maps to one MainFrame call in the test below. Only allowed and commit pass the
    // address on; for own_page and terminated it is ignored, and the rows leave it empty.
    enum Kind { allowed, own_page, commit, terminated } kind;
    std::string address;  // for allowed and commit; empty: none that parses
};

struct RecordCase {
    const char* name;
    std::vector<Event> events;
    Document document;
    // The address of the last commit, kept even when the document is not local. A load that was
    // allowed but has not committed does not show here.
    std::string address;  // empty: none
    bool remote_load_in_flight;
};

class Record : public ::testing::TestWithParam<RecordCase> {};

// Only the state after the last event is compared, so a row that should check a state midway has
// to stop there, as load_in_flight does.
TEST_P(Record, ChangesOnlyWhenADocumentCommitsOrTheProcessEnds) {
    const auto& c = GetParam();
    // A new frame for each row, which starts with no document, no address and no load in flight.
    MainFrame frame(program_addresses());
    for (const auto& event : c.events) {
        switch (event.kind) {
            case Event::allowed:
                // Replaces what the previous allowed load left behind. A local address permits the
                // next commit to count as local; a remote one sets the in-flight flag instead.
                // Allowing the local page, then the web address, and committing the latter
                // therefore gives a remote page.
                frame.load_allowed(address(event.address));
                break;
            case Event::own_page:
                // Marks the next commit as Morvik's own page. The mark outranks a local load
                // allowed before it and holds whatever address the commit reports.
                frame.own_page_requested();
                break;
            case Event::commit:
                // A commit uses up what was pending: the own-page mark, the local permission and
                // the in-flight flag. Without a mark, the page is local only if a local load was
                // allowed and the committed address is local too.
                frame.committed(address(event.address));
                break;
            case Event::terminated:
                // Clears the document, the address and the in-flight flag but keeps the own-page
                // mark, so that the commit following a crash is still recorded as an own page.
                frame.process_terminated();
                break;
        }
    }
    EXPECT_EQ(frame.document(), c.document);
    // Both sides are optionals, so an address that should be missing fails the test just as a
    // wrong one does.
    EXPECT_EQ(frame.address(), address(c.address));
    EXPECT_EQ(frame.remote_load_in_flight(), c.remote_load_in_flight);
}

// Counts as remote although it is Morvik's dashboard, since it lies outside program_addresses().
const char* const dashboard = "https://dashboard.morvik.app/";
const char* const local_page = "corva://localhost/index.html";

// In local_permission_lasts_one_commit the first commit uses the permission and is local, and the
// second, at the same address with no new load allowed, is a remote page. In
// address_that_does_not_parse a local load was allowed but the commit brings no address, so the
// permission alone is not enough and the page is remote.
INSTANTIATE_TEST_SUITE_P(
    Events, Record,
    ::testing::Values(
        RecordCase{"nothing_yet", {}, Document::none, "", false},
        // A load in flight changes nothing: the page being left still runs.
        RecordCase{"load_in_flight",
                   {{Event::allowed, dashboard}, {Event::commit, dashboard}, {Event::allowed, own}},
                   Document::remote_page,
                   dashboard,
                   false},
        RecordCase{
            "remote_load_in_flight",
            {{Event::allowed, local_page}, {Event::commit, local_page}, {Event::allowed, web}},
            Document::local_page,
            local_page,
            true},
        RecordCase{"remote_page",
                   {{Event::allowed, dashboard}, {Event::commit, dashboard}},
                   Document::remote_page,
                   dashboard,
                   false},
        RecordCase{"local_page",
                   {{Event::allowed, local_page}, {Event::commit, local_page}},
                   Document::local_page,
                   local_page,
                   false},
        // The address reported at a commit may still be a load's that Morvik
        // has just asked for: local only when such a load was let through.
        RecordCase{"local_address_no_local_load_for",
                   {{Event::allowed, dashboard}, {Event::commit, local_page}},
                   Document::remote_page,
                   local_page,
                   false},
        RecordCase{"local_load_then_remote_one_commits",
                   {{Event::allowed, local_page}, {Event::allowed, web}, {Event::commit, web}},
                   Document::remote_page,
                   web,
                   false},
        RecordCase{"local_permission_lasts_one_commit",
                   {{Event::allowed, local_page},
                    {Event::commit, local_page},
                    {Event::commit, local_page}},
                   Document::remote_page,
                   local_page,
                   false},
        // Morvik's own pages are remote whatever their address.
        RecordCase{
            "own_page_at_a_local_address",
            {{Event::allowed, local_page}, {Event::own_page, ""}, {Event::commit, local_page}},
            Document::own_page,
            local_page,
            false},
        RecordCase{"own_page_overtaken_by_the_page_it_replaces",
                   {{Event::commit, dashboard}, {Event::own_page, ""}, {Event::commit, web}},
                   Document::own_page,
                   web,
                   false},
        RecordCase{"after_own_page_the_next_commit_is_the_page",
                   {{Event::own_page, ""},
                    {Event::commit, dashboard},
                    {Event::allowed, dashboard},
                    {Event::commit, dashboard}},
                   Document::remote_page,
                   dashboard,
                   false},
        // A crash ends the document; the crash page asked for stays asked for.
        RecordCase{"terminated",
                   {{Event::allowed, local_page},
                    {Event::commit, local_page},
                    {Event::allowed, web},
                    {Event::terminated, ""}},
                   Document::none,
                   "",
                   false},
        RecordCase{"crash_page_after_terminated",
                   {{Event::commit, dashboard},
                    {Event::own_page, ""},
                    {Event::terminated, ""},
                    {Event::commit, dashboard}},
                   Document::own_page,
                   dashboard,
                   false},
        RecordCase{"reload_after_terminated",
                   {{Event::allowed, local_page},
                    {Event::commit, local_page},
                    {Event::terminated, ""},
                    {Event::allowed, local_page},
                    {Event::commit, local_page}},
                   Document::local_page,
                   local_page,
                   false},
        RecordCase{"address_that_does_not_parse",
                   {{Event::allowed, local_page}, {Event::commit, ""}},
                   Document::remote_page,
                   "",
                   false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace morvik::navigation
