/*
 * Checks how a page's permission request is decided, how a site is named in the question, and how
 * the answers about notifications are kept. The decision and the naming are tables over plain
 * functions. The text format is tested on strings first, then through NotificationPermissions on
 * real files in a temporary folder. There, a second object on the same path stands for the next
 * start or for another process, and remember() both updates the object and reports whether the
 * file was saved.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "permissions/notification_permissions.hpp"
#include "permissions/permission_decision.hpp"

namespace morvik::permissions {
namespace {

// --- What a page's request gets --------------------------------------------

struct DecisionCase {
    std::string name;
    Request request;
    // Without an origin there is nothing to remember an answer for, so even a request for
    // notifications is refused.
    bool has_origin;
    // Empty while the user has not answered for this origin.
    std::optional<Answer> remembered;
    // True while a question is already open. A further request for notifications then waits for
    // that answer and raises no second question.
    bool asking;
    Decision decision;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecisionCase. Failures then print the row's name and not the bytes of the struct.
void PrintTo(const DecisionCase& c, std::ostream* out) {
    *out << c.name;
}

class Decide : public testing::TestWithParam<DecisionCase> {};

TEST_P(Decide, AsksOnlyForNotificationsAndOnlyOnce) {
    const auto& c = GetParam();
    EXPECT_EQ(decide(c.request, c.has_origin, c.remembered, c.asking), c.decision);
}

// A remembered answer counts for notifications only: geolocation and other are refused even with
// Answer::allow. An open question does not make geolocation wait either.
INSTANTIATE_TEST_SUITE_P(
    Requests, Decide,
    testing::Values(
        DecisionCase{"notifications_first_time", Request::notifications, true, std::nullopt, false,
                     Decision::ask},
        DecisionCase{"notifications_while_asking", Request::notifications, true, std::nullopt, true,
                     Decision::wait},
        DecisionCase{"notifications_allowed_before", Request::notifications, true, Answer::allow,
                     false, Decision::grant},
        DecisionCase{"notifications_blocked_before", Request::notifications, true, Answer::block,
                     false, Decision::refuse},
        DecisionCase{"notifications_without_origin", Request::notifications, false, std::nullopt,
                     false, Decision::refuse},
        DecisionCase{"geolocation", Request::geolocation, true, std::nullopt, false,
                     Decision::refuse},
        DecisionCase{"geolocation_while_asking", Request::geolocation, true, std::nullopt, true,
                     Decision::refuse},
        DecisionCase{"geolocation_of_an_allowed_origin", Request::geolocation, true, Answer::allow,
                     false, Decision::refuse},
        DecisionCase{"camera_or_microphone", Request::camera_or_microphone, true, std::nullopt,
                     false, Decision::refuse},
        DecisionCase{"device_info", Request::device_info, true, std::nullopt, false,
                     Decision::refuse},
        DecisionCase{"pointer_lock", Request::pointer_lock, true, std::nullopt, false,
                     Decision::refuse},
        DecisionCase{"clipboard", Request::clipboard, true, std::nullopt, false, Decision::refuse},
        DecisionCase{"media_keys", Request::media_keys, true, std::nullopt, false,
                     Decision::refuse},
        DecisionCase{"website_data", Request::website_data, true, std::nullopt, false,
                     Decision::refuse},
        DecisionCase{"other", Request::other, true, Answer::allow, false, Decision::refuse}),
    [](const testing::TestParamInfo<DecisionCase>& param) { return param.param.name; });

TEST(NotificationQuestion, NamesTheSite) {
    EXPECT_EQ(notification_question("dashboard.morvik.app"),
              "dashboard.morvik.app wants to show notifications");
    EXPECT_EQ(notification_question("http://127.0.0.1:48100"),
              "http://127.0.0.1:48100 wants to show notifications");
}

// The name shown to the user must tell apart whatever origins are remembered separately, or an
// answer could be given for the wrong one.
struct SiteCase {
    std::string url;
    std::string name;
};

class SiteName : public testing::TestWithParam<SiteCase> {};

// Every origin the answers keep apart reads apart.
TEST_P(SiteName, NamesWhatTheAnswerIsRememberedFor) {
    auto url = Url::parse(GetParam().url);
    // An assertion that ends the test, because the next line dereferences the result.
    ASSERT_TRUE(url) << GetParam().url;
    EXPECT_EQ(site_name(*url), GetParam().name);
}

// https goes unnamed and http is spelled out, so the two origins of one host read differently. A
// port shows only when it is not the scheme's default: 443 is dropped for https, 8443 is kept. The
// host reads as the URL parser leaves it, in lower case and in punycode for letters beyond ASCII.
INSTANTIATE_TEST_SUITE_P(
    Origins, SiteName,
    testing::Values(SiteCase{"https://dashboard.morvik.app/board?x=1", "dashboard.morvik.app"},
                    SiteCase{"https://dashboard.morvik.app:443/", "dashboard.morvik.app"},
                    SiteCase{"https://dashboard.morvik.app:8443/", "dashboard.morvik.app:8443"},
                    SiteCase{"http://dashboard.morvik.app/", "http://dashboard.morvik.app"},
                    SiteCase{"http://dashboard.morvik.app:80/", "http://dashboard.morvik.app"},
                    SiteCase{"http://127.0.0.1:48100/", "http://127.0.0.1:48100"},
                    SiteCase{"http://[::1]:8080/", "http://[::1]:8080"},
                    SiteCase{"https://DASHBOARD.Morvik.app/", "dashboard.morvik.app"},
                    SiteCase{"https://b\u00fccher.example/", "xn--bcher-kva.example"}));

// --- The file of remembered answers ----------------------------------------

TEST(NotificationPermissionsText, ReadsAnswersAndSkipsLinesOfAnyOtherForm) {
    // Three of the nine lines survive. The others lack an origin, use an unknown word, hold a
    // space within the origin, have no scheme, or are blank; the doubled space makes the origin
    // itself start with a space. A bad line does not stop the ones after it, and the last line
    // counts without a newline.
    const auto answers = parse_notification_permissions(
        "allow https://dashboard.morvik.app\n"
        "block http://127.0.0.1:8080\n"
        "allow\n"
        "maybe https://elsewhere.example\n"
        "allow https://two words.example\n"
        "block not-an-origin\n"
        "allow  https://leading-space.example\n"
        "\n"
        "allow https://last.example");
    const std::map<std::string, Answer, std::less<>> expected{
        {"https://dashboard.morvik.app", Answer::allow},
        {"http://127.0.0.1:8080", Answer::block},
        {"https://last.example", Answer::allow},
    };
    EXPECT_EQ(answers, expected);
}

// Three lines for two origins come back as two: block replaces allow for a.example, and the older
// line is not written again.
TEST(NotificationPermissionsText, TheLaterLineOfAnOriginWinsAndWritingReadsBack) {
    const auto answers = parse_notification_permissions(
        "allow https://a.example\nblock https://a.example\nallow https://b.example:8443\n");
    EXPECT_EQ(answers.at("https://a.example"), Answer::block);
    const auto text = format_notification_permissions(answers);
    EXPECT_EQ(text, "block https://a.example\nallow https://b.example:8443\n");
    EXPECT_EQ(parse_notification_permissions(text), answers);
}

TEST(NotificationPermissionsText, OnlyAnOriginOfOneLineCanBeStored) {
    EXPECT_TRUE(storable_origin("https://dashboard.morvik.app"));
    EXPECT_TRUE(storable_origin("http://[::1]:8080"));
    for (const char* bad : {"", "null", "https://", "://host", "https://a b", "https://a\nallow x",
                            "https://a\tb", "https://a\x7f"})
        EXPECT_FALSE(storable_origin(bad)) << bad;
}

class NotificationPermissionsFile : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("morvik-permissions-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        // Only the path is set. The file does not exist until a test or remember() creates it.
        file_ = folder_ / std::string(notification_permissions_file);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error, so a failed
        // clean-up does not fail the test.
        std::filesystem::remove_all(folder_, ignored);
    }

    // A file that cannot be opened reads as empty text, so the comparison in the test reports it.
    // The stream follows symbolic links.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
    std::filesystem::path file_;
};

TEST_F(NotificationPermissionsFile, AMissingFileRemembersNothing) {
    NotificationPermissions answers(file_);
    EXPECT_EQ(answers.answer_for("https://dashboard.morvik.app"), std::nullopt);
    EXPECT_TRUE(answers.origins(Answer::allow).empty());
    // Neither opening nor asking may create the file; only an answer does.
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(NotificationPermissionsFile, AnAnswerIsWrittenForTheUserAloneAndReadAtTheNextStart) {
    {
        NotificationPermissions answers(file_);
        EXPECT_TRUE(answers.remember("https://dashboard.morvik.app", Answer::allow));
        EXPECT_TRUE(answers.remember("http://127.0.0.1:8080", Answer::block));
        EXPECT_EQ(answers.answer_for("https://dashboard.morvik.app"), Answer::allow);
    }
    // The word struct is needed because stat is also the name of the function called below.
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for the others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(file_.string() + ".new"));

    // The first object is gone by now, so these answers can only come from the file.
    NotificationPermissions again(file_);
    EXPECT_EQ(again.answer_for("https://dashboard.morvik.app"), Answer::allow);
    EXPECT_EQ(again.answer_for("http://127.0.0.1:8080"), Answer::block);
    EXPECT_EQ(again.origins(Answer::allow),
              (std::vector<std::string>{"https://dashboard.morvik.app"}));
    EXPECT_EQ(again.origins(Answer::block), (std::vector<std::string>{"http://127.0.0.1:8080"}));
}

TEST_F(NotificationPermissionsFile, AFileThatOthersCouldReadIsReplacedByOneTheyCannot) {
    {
        std::ofstream out(file_);
        out << "allow https://a.example\n";
    }
    // Set explicitly, since the mode of a newly created file depends on the umask of whoever runs
    // the test.
    std::filesystem::permissions(file_, std::filesystem::perms(0644));
    NotificationPermissions answers(file_);
    EXPECT_EQ(answers.answer_for("https://a.example"), Answer::allow);
    EXPECT_TRUE(answers.remember("https://b.example", Answer::block));
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Replacing the file must carry over the answer that was already in it.
    EXPECT_EQ(read(file_), "allow https://a.example\nblock https://b.example\n");
}

// Written as it stands, this origin would read back as two lines and allow a second site. It is
// refused before anything is written, so no file appears.
TEST_F(NotificationPermissionsFile, AnOriginThatCannotBeALineIsNotStored) {
    NotificationPermissions answers(file_);
    EXPECT_FALSE(answers.remember("https://a.example\nallow https://evil.example", Answer::allow));
    EXPECT_EQ(answers.answer_for("https://evil.example"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file_));
}

// The parent folder does not exist, so the save fails and remember() returns false. The answer
// still holds in memory, so the user need not be asked again during this run.
TEST_F(NotificationPermissionsFile, AnUnwritableFolderKeepsTheAnswerForTheRun) {
    NotificationPermissions answers(folder_ / "missing" / "file");
    EXPECT_FALSE(answers.remember("https://a.example", Answer::allow));
    EXPECT_EQ(answers.answer_for("https://a.example"), Answer::allow);
}

TEST_F(NotificationPermissionsFile, TwoProcessesOnOneFolderKeepEachOthersAnswers) {
    // Both started before either answered, as two windows on one folder are.
    NotificationPermissions first(file_);
    NotificationPermissions second(file_);
    EXPECT_TRUE(first.remember("https://a.example", Answer::allow));
    // The second object was made while there was no file, so it has to take in what the first has
    // written since, or its own save would drop a.example.
    EXPECT_TRUE(second.remember("https://b.example", Answer::block));
    EXPECT_EQ(read(file_), "allow https://a.example\nblock https://b.example\n");
    // A later answer of the first changes its own line only.
    EXPECT_TRUE(first.remember("https://a.example", Answer::block));
    EXPECT_EQ(read(file_), "block https://a.example\nblock https://b.example\n");
}

// Each child adds a different origin to the same file. If reading and saving were not one
// exclusive step, two children could start from the same content and the later save would lose the
// earlier answer, leaving fewer than 24.
TEST_F(NotificationPermissionsFile, ProcessesAnsweringAtOnceLoseNoAnswer) {
    constexpr int processes = 24;
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) {
        const pid_t child = ::fork();
        // The child leaves through _exit, so it runs neither the remaining test code nor TearDown,
        // which would delete the folder the others still use. Its exit status carries the result,
        // as its expectations would not reach the parent.
        if (child == 0) {
            NotificationPermissions answers(file_);
            const bool ok =
                answers.remember("https://site" + std::to_string(i) + ".example", Answer::allow);
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    // Each child is waited for before the file is read, so the count below is taken after the last
    // save.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    NotificationPermissions after(file_);
    EXPECT_EQ(after.origins(Answer::allow).size(), static_cast<std::size_t>(processes));
}

TEST_F(NotificationPermissionsFile, NoPlantedLinkIsReadOrWrittenThrough) {
    const auto outside = folder_ / "outside";
    // The suffixes put the link in turn at the answer file itself and at the .new and .lock names
    // beside it.
    for (const char* planted : {"", ".new", ".lock"}) {
        SCOPED_TRACE(planted);
        // Removes the answer file of the previous round, so that each round starts without saved
        // answers.
        std::filesystem::remove(file_);
        {
            std::ofstream out(outside);
            out << "allow https://planted.example\n";
        }
        auto link = file_;
        // Appends to the file name itself; the / operator would add a path component instead.
        link += planted;
        std::filesystem::remove(link);
        std::filesystem::create_symlink(outside, link);
        NotificationPermissions answers(file_);
        EXPECT_EQ(answers.answer_for("https://planted.example"), std::nullopt);
        // A planted link must not block saving either: the answer is stored while the link's
        // target stays as it was.
        EXPECT_TRUE(answers.remember("https://a.example", Answer::block));
        EXPECT_EQ(read(outside), "allow https://planted.example\n");
        // Checked separately because read() follows links and could not tell a link from a regular
        // file.
        EXPECT_FALSE(std::filesystem::is_symlink(file_));
        EXPECT_EQ(read(file_), "block https://a.example\n");
    }
}

TEST_F(NotificationPermissionsFile, AnAnswerThatCannotBeSavedSaysWhyAndIsSavedWithTheNext) {
    // A directory in the file's place makes the save fail whoever runs the test, whereas
    // permission bits would not stop root.
    std::filesystem::create_directory(file_);
    NotificationPermissions answers(file_);
    std::string why;
    EXPECT_FALSE(answers.remember("https://a.example", Answer::allow, &why));
    // The reason is the system's own text for the error.
    EXPECT_EQ(why, std::strerror(EISDIR));
    EXPECT_EQ(answers.answer_for("https://a.example"), Answer::allow);

    std::filesystem::remove(file_);
    // The unsaved answer for a.example was kept in memory, and this save writes it along with the
    // new one.
    EXPECT_TRUE(answers.remember("https://b.example", Answer::block, &why));
    EXPECT_EQ(read(file_), "allow https://a.example\nblock https://b.example\n");
}

}  // namespace
}  // namespace morvik::permissions
