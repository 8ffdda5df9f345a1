/*
 * Pins down with GoogleTest how a download is handled, from the moment a page or the user starts
 * it until its row in the bar reads saved, failed or cancelled. Rules without side effects, such
 * as names, folder choice, start decisions and status texts, are checked as tables of input and
 * expected result, in parameterized suites or in loops over a local list. The Placement tests use
 * real files in a temporary folder and follow the order the code needs: reserve() makes a
 * temporary file, the data goes into it, then place() gives it a free final name or discard()
 * removes it. Clock times and elapsed times are passed in as plain values, so nothing here has to
 * sleep.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "downloads/completion.hpp"
#include "downloads/download_folder.hpp"
#include "downloads/file_name.hpp"
#include "downloads/placement.hpp"
#include "downloads/row_view.hpp"
#include "downloads/start.hpp"

namespace morvik::downloads {
namespace {

namespace fs = std::filesystem;

// --- The name a download is saved under --------------------------------------

struct NameCase {
    std::string suggested;
    std::string expected;
};

// GoogleTest registers the table cases under "Names/SanitizedName", so the plain TEST further down
// can use the same suite name without a clash.
class SanitizedName : public testing::TestWithParam<NameCase> {};

TEST_P(SanitizedName, KeepsOrdinaryNamesAndMendsTheRest) {
    EXPECT_EQ(sanitized_file_name(GetParam().suggested), GetParam().expected);
}

// Each slash or control character becomes one underscore, while dots inside a longer name stay:
// "../../etc/passwd" turns into ".._.._etc_passwd", a single path element. Blanks at the ends go
// before the check for "." and "..", which is why " .. " also falls back to "download"; "..." is
// an ordinary name and stays. The NUL case gives its length of 8, because a string built from the
// bare literal would end at "nul".
INSTANTIATE_TEST_SUITE_P(Names, SanitizedName,
                         testing::Values(NameCase{"report.csv", "report.csv"},
                                         NameCase{"na me.csv", "na me.csv"},
                                         NameCase{"Résumé – final.pdf", "Résumé – final.pdf"},
                                         NameCase{".profile", ".profile"},
                                         NameCase{"  padded.txt \t", "padded.txt"},
                                         NameCase{"a/b/c.txt", "a_b_c.txt"},
                                         NameCase{"../../etc/passwd", ".._.._etc_passwd"},
                                         NameCase{"tab\there\nnew\x7f.txt", "tab_here_new_.txt"},
                                         NameCase{std::string("nul\0byte", 8), "nul_byte"},
                                         NameCase{"", "download"}, NameCase{"   ", "download"},
                                         NameCase{".", "download"}, NameCase{"..", "download"},
                                         NameCase{" .. ", "download"}, NameCase{"...", "..."}));

TEST(SanitizedName, ShortensLongNamesBeforeTheirExtensionAtACharacterBoundary) {
    const std::string long_stem(300, 'a');
    const auto name = sanitized_file_name(long_stem + ".tar.gz");
    // The stem alone is 300 bytes, so the name must be cut, and with one-byte letters the cut can
    // use the limit to the last byte. The next check shows that the cut comes out of the stem and
    // that ".tar.gz" survives as one extension.
    EXPECT_EQ(name.size(), max_name_bytes);
    EXPECT_TRUE(name.ends_with("a.tar.gz")) << name;

    // "é" is two bytes: a cut never leaves half of one.
    std::string accents;
    // 200 letters of two bytes make a 400-byte stem, well over the limit.
    for (int i = 0; i < 200; ++i) accents += "é";
    const auto cut = sanitized_file_name(accents + ".txt");
    // At most the limit, not exactly: when the room left for the stem is an odd number of bytes,
    // one byte has to stay unused.
    EXPECT_LE(cut.size(), max_name_bytes);
    EXPECT_TRUE(cut.ends_with("é.txt")) << cut;
    // Without the 4 bytes of ".txt" the rest must be an even number, since each "é" takes two. An
    // odd rest would mean a split character.
    EXPECT_EQ((cut.size() - 4) % 2, 0u);

    // An extension longer than half the limit is cut with the rest.
    const auto no_extension = sanitized_file_name("x." + std::string(300, 'e'));
    // The 300-byte extension gets no protection here, so the name is cut at its end like plain
    // text and fills the limit.
    EXPECT_EQ(no_extension.size(), max_name_bytes);
    EXPECT_TRUE(no_extension.starts_with("x.eee"));

    // With every number and the temporary suffix it still fits a file system.
    EXPECT_LE(temporary_name_template(numbered_file_name(name, 9999)).size(), 255u);
}

struct NumberCase {
    std::string name;
    // Zero asks for the plain name; from 1 on the number is written in parentheses.
    unsigned number;
    std::string expected;
};

class NumberedName : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberedName, GoesBeforeTheExtension) {
    EXPECT_EQ(numbered_file_name(GetParam().name, GetParam().number), GetParam().expected);
}

// A leading dot does not start an extension, so ".profile" gets its number at the end. ".tar"
// joins the extension when a stem stands before it: "backup.tar.gz" gives "backup (1).tar.gz", but
// ".tar.gz" has nothing in front and is split at the last dot, giving ".tar (1).gz". A final dot
// counts as an empty extension, so the number goes before it.
INSTANTIATE_TEST_SUITE_P(Names, NumberedName,
                         testing::Values(NumberCase{"report.csv", 0, "report.csv"},
                                         NumberCase{"report.csv", 1, "report (1).csv"},
                                         NumberCase{"report.csv", 12, "report (12).csv"},
                                         NumberCase{"README", 2, "README (2)"},
                                         NumberCase{".profile", 1, ".profile (1)"},
                                         NumberCase{".config.bak", 1, ".config (1).bak"},
                                         NumberCase{"backup.tar.gz", 1, "backup (1).tar.gz"},
                                         NumberCase{"backup.tar.zst", 3, "backup (3).tar.zst"},
                                         NumberCase{"notes.gz", 1, "notes (1).gz"},
                                         NumberCase{".tar.gz", 1, ".tar (1).gz"},
                                         NumberCase{"a.b.c", 1, "a.b (1).c"},
                                         NumberCase{"trailing.", 1, "trailing (1)."}));

TEST(FirstFreeName, TakesTheNameThenTheFirstFreeNumber) {
    // Number 2 is left out on purpose: the search must stop at the gap and not continue after the
    // highest number, 3.
    std::set<std::string> taken{"report.csv", "report (1).csv", "report (3).csv"};
    auto is_taken = [&](const std::string& name) { return taken.contains(name); };
    EXPECT_EQ(first_free_name("other.csv", is_taken), "other.csv");
    EXPECT_EQ(first_free_name("report.csv", is_taken), "report (2).csv");
    // With a predicate that calls every name taken, the limit of 5 is what ends the search, and
    // the caller gets no name instead of an endless loop.
    EXPECT_EQ(first_free_name(
                  "report.csv", [](const std::string&) { return true; }, 5),
              std::nullopt);
}

// --- Where downloads go ---------------------------------------------------------

struct FolderCase {
    // No value means that no folder is configured. That is a different input from an empty string,
    // though both lead to Downloads in the home folder.
    std::optional<std::string> configured;
    std::string expected;
};

class DownloadFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(DownloadFolder, IsTheDesktopsFolderButNeverTheBareHome) {
    std::optional<fs::path> configured;
    if (GetParam().configured) configured = *GetParam().configured;
    // Paths compare element by element, and a trailing slash adds an empty last element.
    // "/data/incoming/" and "/data/incoming" are therefore unequal, and the test fails unless the
    // slash is removed from the result.
    EXPECT_EQ(download_folder(configured, "/home/u"), fs::path(GetParam().expected));
}

// Four cases spell the home folder itself in different ways, among them "/home/u/." and
// "/home/x/../u", so the comparison with the home must come after the path is normalized. Relative
// and empty paths fall back to the same default.
INSTANTIATE_TEST_SUITE_P(Folders, DownloadFolder,
                         testing::Values(FolderCase{std::nullopt, "/home/u/Downloads"},
                                         FolderCase{"/home/u/Téléchargements",
                                                    "/home/u/Téléchargements"},
                                         FolderCase{"/data/incoming/", "/data/incoming"},
                                         FolderCase{"/home/u", "/home/u/Downloads"},
                                         FolderCase{"/home/u/", "/home/u/Downloads"},
                                         FolderCase{"/home/u/.", "/home/u/Downloads"},
                                         FolderCase{"/home/x/../u", "/home/u/Downloads"},
                                         FolderCase{"relative/dir", "/home/u/Downloads"},
                                         FolderCase{"", "/home/u/Downloads"}));

// --- Saving without replacing anything ----------------------------------------

class Placement : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so they must end the string and the buffer must
        // be writable; afterwards the pattern holds the real folder name. Each test gets a folder
        // of its own, so tests running side by side do not see each other's files.
        std::string pattern = (fs::temp_directory_path() / "morvik-placement-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Replaces whatever the file held. The stream is a temporary object that closes at the end of
    // the statement, so the text is written out before the caller goes on to place() or read().
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so comparing with a non-empty text
    // also shows that the file exists.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Lists leftover temporary files too. Comparing the whole set therefore proves that nothing
    // else remains in the folder, which a check for single names would not.
    std::set<std::string> names(const fs::path& folder) const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }

    fs::path root_;
};

TEST_F(Placement, ThreeDownloadsOfOneNameKeepEveryFile) {
    const auto folder = root_ / "Downloads";
    std::vector<std::string> saved;
    for (const std::string body : {"first", "second", "third"}) {
        // The set of names reserved by others is empty because each download ends before the next
        // begins. The numbers must come from the files already in the folder.
        auto reservation = reserve(folder, "report.csv", {});
        ASSERT_TRUE(reservation) << reservation.error();
        EXPECT_EQ(reservation->temporary.parent_path(), folder);
        EXPECT_TRUE(fs::is_regular_file(reservation->temporary));
        // Stands in for the arriving data: the file already exists, made by reserve(), and only
        // its content is filled in.
        write(reservation->temporary, body);
        auto placed = place(reservation->temporary, reservation->final, {});
        ASSERT_TRUE(placed) << placed.error();
        saved.push_back(placed->filename().string());
    }
    EXPECT_EQ(saved, (std::vector<std::string>{"report.csv", "report (1).csv", "report (2).csv"}));
    // Exactly the three final names, so each temporary file went away when its download was
    // placed.
    EXPECT_EQ(names(folder), (std::set<std::string>(saved.begin(), saved.end())));
    EXPECT_EQ(read(folder / "report.csv"), "first");
    EXPECT_EQ(read(folder / "report (1).csv"), "second");
    EXPECT_EQ(read(folder / "report (2).csv"), "third");
}

TEST_F(Placement, NamesOtherDownloadsHaveReservedAreSkipped) {
    auto first = reserve(root_, "a.txt", {});
    ASSERT_TRUE(first);
    // No file called "a.txt" exists yet, only the first download's temporary one. The set passed
    // here is the only thing that tells reserve() to go on to "a (1).txt".
    auto second = reserve(root_, "a.txt", {"a.txt"});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->final.filename(), "a (1).txt");
    // The second finishes first: it keeps its own name, not the first's.
    auto placed = place(second->temporary, second->final, {"a.txt", "a (1).txt"});
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->filename(), "a (1).txt");
}

TEST_F(Placement, ANameTakenWhileTheDataCameGetsTheNextNumber) {
    auto reservation = reserve(root_, "report.csv", {});
    ASSERT_TRUE(reservation);
    write(reservation->temporary, "new");
    // Both files appear after the reservation, as if another program had made them. The name
    // promised by reserve() is thus only a wish, and place() has to look at the folder again:
    // "report.csv" and "report (1).csv" are occupied, so number 2 is next.
    write(root_ / "report.csv", "made meanwhile");
    write(root_ / "report (1).csv", "also");
    auto placed = place(reservation->temporary, reservation->final, {"report.csv"});
    ASSERT_TRUE(placed) << placed.error();
    EXPECT_EQ(placed->filename(), "report (2).csv");
    EXPECT_EQ(read(root_ / "report.csv"), "made meanwhile");
    EXPECT_EQ(read(root_ / "report (1).csv"), "also");
    EXPECT_EQ(read(*placed), "new");
    // After place() the temporary name is gone; the data is found under the returned path alone.
    EXPECT_FALSE(fs::exists(reservation->temporary));
}

TEST_F(Placement, TheFolderIsMadeAndTheFileGetsTheUsualMode) {
    const auto folder = root_ / "home" / "Downloads";
    // The mask belongs to the whole process, so it is put back right after the call and before the
    // first ASSERT, which could leave the test early and pass the mask on to later tests.
    const mode_t old_mask = umask(027);
    auto reservation = reserve(folder, "a.bin", {});
    umask(old_mask);
    ASSERT_TRUE(reservation) << reservation.error();
    EXPECT_TRUE(fs::is_directory(folder));
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(stat(reservation->temporary.c_str(), &info), 0);
    // The usual mode for new files is 0666 less the mask: 0666 without 027 is 0640. A file left
    // with the private mode 0600, which mkstemp gives, would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_TRUE(reservation->temporary.filename().string().starts_with("a.bin."));
    EXPECT_TRUE(reservation->temporary.filename().string().ends_with(".part"));
}

TEST_F(Placement, DiscardLeavesNothingAndFailuresSayWhy) {
    auto reservation = reserve(root_, "a.bin", {});
    ASSERT_TRUE(reservation);
    discard(reservation->temporary);
    // The second call finds no file and must pass quietly, so callers need not remember whether
    // they have already discarded.
    discard(reservation->temporary);
    EXPECT_TRUE(names(root_).empty());

    // A regular file where a parent folder should be makes the creation fail for any user, whereas
    // missing permissions would not stop root.
    write(root_ / "not-a-folder", "x");
    auto refused = reserve(root_ / "not-a-folder" / "Downloads", "a.bin", {});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("cannot be made"), std::string::npos) << refused.error();

    // No reservation was made, so there is no temporary file to move. The error has to carry the
    // system's own text, of which only a part is compared.
    auto lost = place(root_ / "gone.part", root_ / "gone.bin", {});
    ASSERT_FALSE(lost);
    EXPECT_NE(lost.error().find("No such file"), std::string::npos) << lost.error();
}

// --- Who started a download -----------------------------------------------------

TEST(NavigationTrail, GivesTheNewestUnclaimedNavigationToTheAddress) {
    using namespace std::chrono_literals;
    NavigationTrail trail;
    const auto t0 = NavigationTrail::Clock::time_point{} + 1h;
    trail.note("http://h/a", Starter::activated_page, t0);
    // Stays unclaimed until one second past max_age, so the refusal at the end of the test is due
    // to its age alone.
    trail.note("http://h/b", Starter::page, t0);
    trail.note("http://h/a", Starter::page, t0 + 1s);
    // Two steps lead to this address. The newer one answers first, and each claim uses its step
    // up, so the second claim gets the older and the third gets nothing.
    EXPECT_EQ(trail.claim("http://h/a", t0 + 2s), Starter::page);
    EXPECT_EQ(trail.claim("http://h/a", t0 + 2s), Starter::activated_page);
    EXPECT_EQ(trail.claim("http://h/a", t0 + 2s), std::nullopt);
    EXPECT_EQ(trail.claim("http://h/c", t0 + 2s), std::nullopt);
    // Old steps do not count.
    EXPECT_EQ(trail.claim("http://h/b", t0 + NavigationTrail::max_age + 1s), std::nullopt);
}

TEST(NavigationTrail, KeepsOnlyTheLatestStepsButNotThePagesOwnFirst) {
    NavigationTrail trail;
    const auto now = NavigationTrail::Clock::time_point{};
    trail.note("http://h/first", Starter::page, now);
    trail.note("http://h/clicked", Starter::activated_page, now);
    trail.note("http://h/menu", Starter::user, now);
    // A hundred navigations of the page's own, after the user's one.
    for (std::size_t i = 0; i < 100; ++i)
        trail.note("http://h/" + std::to_string(i), Starter::page, now);
    EXPECT_EQ(trail.claim("http://h/first", now), std::nullopt);
    EXPECT_EQ(trail.claim("http://h/0", now), std::nullopt);
    EXPECT_EQ(trail.claim("http://h/99", now), Starter::page);
    EXPECT_EQ(trail.claim("http://h/clicked", now), Starter::activated_page);
    EXPECT_EQ(trail.claim("http://h/menu", now), Starter::user);
    // With none of the page's own left, the oldest goes.
    NavigationTrail users;
    // Runs to length inclusive, which is one step more than the trail holds. Exactly one must go:
    // number 0, while number 1 stays.
    for (std::size_t i = 0; i <= NavigationTrail::length; ++i)
        users.note("http://h/" + std::to_string(i), Starter::user, now);
    EXPECT_EQ(users.claim("http://h/0", now), std::nullopt);
    EXPECT_EQ(users.claim("http://h/1", now), Starter::user);
}

using Answer = PageDownloads::Answer;

struct StartCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    Starter starter;
    // The first value is the user's answer about several files. The second tells whether the
    // page's one download per activation is already used up.
    PageDownloads page;
    // Two cases differ in this alone: a download the page starts by itself, after several were
    // allowed, is asked about when no save question is open and refused when one is.
    bool save_question_open;
    Start expected;
};

class StartDecision : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartDecision, OneActivationSavesAtMostOneDownloadWithoutAQuestion) {
    const auto& c = GetParam();
    EXPECT_EQ(decide_start(c.starter, c.page, c.save_question_open), c.expected);
}

// What the user starts is saved whatever the answer was. A blocked page is refused even with an
// activation. While the question about several files is open, an activation not yet used still
// saves one download, but a used one is refused and does not raise a second question.
INSTANTIATE_TEST_SUITE_P(
    Downloads, StartDecision,
    ::testing::Values(
        StartCase{"first_activated", Starter::activated_page, {}, false, Start::save},
        StartCase{"second_activated",
                  Starter::activated_page,
                  {Answer::none, true},
                  false,
                  Start::ask_several},
        StartCase{"first_without_activation", Starter::page, {}, false, Start::ask_several},
        StartCase{"first_activated_while_asking",
                  Starter::activated_page,
                  {Answer::asking, false},
                  false,
                  Start::save},
        StartCase{"second_activated_while_asking",
                  Starter::activated_page,
                  {Answer::asking, true},
                  false,
                  Start::refuse},
        StartCase{"page_while_asking", Starter::page, {Answer::asking, true}, false, Start::refuse},
        StartCase{"blocked_activated",
                  Starter::activated_page,
                  {Answer::blocked, false},
                  false,
                  Start::refuse},
        StartCase{"blocked_page", Starter::page, {Answer::blocked, true}, false, Start::refuse},
        StartCase{"allowed_activated",
                  Starter::activated_page,
                  {Answer::allowed, true},
                  true,
                  Start::save},
        StartCase{"allowed_page", Starter::page, {Answer::allowed, true}, false, Start::ask},
        StartCase{"allowed_page_while_save_asked",
                  Starter::page,
                  {Answer::allowed, true},
                  true,
                  Start::refuse},
        StartCase{"user", Starter::user, {Answer::blocked, true}, true, Start::save},
        StartCase{"user_while_asking", Starter::user, {Answer::asking, true}, false, Start::save}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(StartDecision, AHundredDownloadsOfOneActivationSaveOneAndAskOnce) {
    // Whichever of them comes in first.
    for (int activated : {0, 1, 50, 99}) {
        // Fresh for each position of the activated download, since the state carries the used
        // activation and the open question from one download to the next.
        PageDownloads page;
        int saved = 0, asked = 0;
        for (int i = 0; i < 100; ++i) {
            const Starter starter = i == activated ? Starter::activated_page : Starter::page;
            const Start start = decide_start(starter, page, false);
            // The comparison adds 1 or 0.
            saved += start == Start::save;
            asked += start == Start::ask_several || start == Start::ask;
            // Must feed the next round, or each download would look like the page's first. With
            // activated at 50, download 0 raises the question, 1 to 49 are refused, 50 is saved
            // and the rest are refused: one saved, one asked.
            page = after_start(page, starter, start);
        }
        EXPECT_EQ(saved, 1) << activated;
        EXPECT_EQ(asked, 1) << activated;
        EXPECT_EQ(page.answer, Answer::asking);
    }
    // What the user asked Morvik for does not use the page's one up.
    PageDownloads page = after_start({}, Starter::user, Start::save);
    EXPECT_EQ(decide_start(Starter::activated_page, page, false), Start::save);
}

TEST(SiteName, IsTheHostWithTheSchemeAndPortWhenNotHttpsOwn) {
    // Port 443 is dropped because it is the default for https, while any other port stays. A plain
    // http address keeps its scheme, so it cannot be mistaken for the https site of the same host.
    // An IPv6 host keeps its brackets, which separate it from the port.
    const std::pair<const char*, const char*> cases[] = {
        {"https://dashboard.morvik.app/x", "dashboard.morvik.app"},
        {"https://dashboard.morvik.app:443/x", "dashboard.morvik.app"},
        {"https://dashboard.morvik.app:8443/", "dashboard.morvik.app:8443"},
        {"http://127.0.0.1:48100/", "http://127.0.0.1:48100"},
        {"http://example.com/", "http://example.com"},
        {"https://[::1]:9/", "[::1]:9"},
    };
    for (const auto& [address, site] : cases) EXPECT_EQ(site_name(*Url::parse(address)), site);
    EXPECT_EQ(several_files_question("example.com"), "example.com wants to download several files");
}

// --- Whether a finished download is whole ---------------------------------------

TEST(TransferComplete, ABodyShorterThanAnnouncedBrokeOff) {
    EXPECT_TRUE(transfer_complete(1000, 1000, false));
    // Without an announced length there is nothing to compare with, so whatever came counts as
    // whole, even zero bytes as in the next line.
    EXPECT_TRUE(transfer_complete(1000, std::nullopt, false));
    EXPECT_TRUE(transfer_complete(0, std::nullopt, false));
    EXPECT_FALSE(transfer_complete(200, 1000, false));
    EXPECT_FALSE(transfer_complete(0, 1, false));
    // Decoded gzip need not match the encoded length either way.
    EXPECT_TRUE(transfer_complete(200, 1000, true));
    // The last argument says that the body was decoded on the way, so more bytes than announced
    // are as normal as fewer.
    EXPECT_TRUE(transfer_complete(5000, 1000, true));
}

// --- What the bar shows ---------------------------------------------------------

TEST(ByteText, CountsInPowersOfAThousand) {
    // Below 1000 the count is exact and has no decimals; from there on it has one. 999'949 is the
    // last value that still rounds down to 999.9 kB.
    const std::vector<std::pair<std::uint64_t, std::string>> cases{
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1.0 kB"},
        {1536, "1.5 kB"},
        {999'949, "999.9 kB"},
        {200'000'000, "200.0 MB"},
        {1'500'000'000, "1.5 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(byte_text(bytes), text) << bytes;
}

// The locale's decimal mark, and sizes that round up into the next unit or
// reach the top of the counter.
TEST(ByteText, WritesTheDecimalMarkItIsGivenAndRoundsIntoTheNextUnit) {
    // 999'950 bytes would round to "1000.0 kB", so it moves up to "1.0 MB". PB is the last unit,
    // so there the number may reach 1000.0 and beyond. The largest 64-bit value checks that
    // rounding does not wrap around. The mark is a string and not a char because U+066B takes more
    // than one byte in UTF-8.
    const std::vector<std::tuple<std::uint64_t, std::string_view, std::string>> cases{
        {1536, ",", "1,5 kB"},
        {999'949, ",", "999,9 kB"},
        {999'950, ".", "1.0 MB"},
        {1'050, "\u066b", "1\u066b1 kB"},
        {999'999'999'999'999'999, ".", "1000.0 PB"},
        {18'446'744'073'709'551'615U, ",", "18446,7 PB"},
    };
    for (const auto& [bytes, mark, text] : cases) EXPECT_EQ(byte_text(bytes, mark), text) << bytes;
}

struct RowCase {
    const char* what;
    RowState state;
    std::string status;
    bool progress;
    // Empty when no share can be given, as with an unknown total; that is different from 0.0.
    std::optional<double> fraction;
    // save, cancel, open, show in folder, retry, dismiss
    std::string buttons;
};

class RowViews : public testing::TestWithParam<RowCase> {};

// Writes one digit per button, in the order given in RowCase, so a single string comparison covers
// all six. "001101" means open, show in folder and dismiss.
std::string buttons_of(const RowView& view) {
    std::string shown;
    for (bool b :
         {view.save, view.cancel, view.open, view.show_in_folder, view.retry, view.dismiss})
        shown += b ? '1' : '0';
    return shown;
}

TEST_P(RowViews, SayWhereTheDownloadStandsAndOfferWhatCanBeDone) {
    const auto& c = GetParam();
    const auto view = view_of(c.state);
    EXPECT_EQ(view.status, c.status) << c.what;
    EXPECT_EQ(view.progress, c.progress) << c.what;
    // Exact comparison of doubles works here: 500 / 2000 is exactly 0.25, and 2'000'000 /
    // 5'000'000 rounds to the same double as the literal 0.4.
    EXPECT_EQ(view.fraction, c.fraction) << c.what;
    EXPECT_EQ(buttons_of(view), c.buttons) << c.what;
}

using std::chrono::milliseconds;

// Members not named keep their defaults, and those named must follow the order of RowState's
// declaration. The bar is hidden after 10 ms and shown after 1500 ms, though the fraction is set
// in both. Time left joins later: 2 MB in 4 s is 500'000 bytes a second, so the missing 3 MB need
// 6 seconds. Failed and cancelled rows both offer retry and dismiss, "000011".
INSTANTIATE_TEST_SUITE_P(
    Phases, RowViews,
    testing::Values(
        RowCase{"a question with a size",
                {.phase = Phase::asking, .total = 12'300},
                "The page started this download by itself (12.3 kB). Save it?",
                false,
                std::nullopt,
                "110000"},
        RowCase{"a question without",
                {.phase = Phase::asking},
                "The page started this download by itself. Save it?",
                false,
                std::nullopt,
                "110000"},
        RowCase{
            "just started",
            {.phase = Phase::running, .received = 500, .total = 2000, .elapsed = milliseconds{10}},
            "500 bytes of 2.0 kB",
            false,
            0.25,
            "010000"},
        RowCase{"a long one",
                {.phase = Phase::running,
                 .received = 50'000'000,
                 .total = 200'000'000,
                 .elapsed = milliseconds{1500}},
                "50.0 MB of 200.0 MB",
                true,
                0.25,
                "010000"},
        RowCase{"a long one whose rate says how long it still needs",
                {.phase = Phase::running,
                 .received = 2'000'000,
                 .total = 5'000'000,
                 .elapsed = milliseconds{4000}},
                "2.0 MB of 5.0 MB, 6 seconds left",
                true,
                0.4,
                "010000"},
        RowCase{"a long one of unknown size",
                {.phase = Phase::running, .received = 3'000'000, .elapsed = milliseconds{2000}},
                "3.0 MB",
                true,
                std::nullopt,
                "010000"},
        RowCase{"saved",
                {.phase = Phase::saved, .received = 8, .folder = "Downloads"},
                "Saved in Downloads (8 bytes)",
                false,
                std::nullopt,
                "001101"},
        RowCase{"saved, and no program opens it",
                {.phase = Phase::saved,
                 .received = 8,
                 .folder = "Downloads",
                 .note = "No program on this computer opens STL files"},
                "Saved in Downloads (8 bytes). No program on this computer opens STL files",
                false,
                std::nullopt,
                "001101"},
        RowCase{"broken off",
                {.phase = Phase::failed, .failure = Failure::connection},
                "Failed: the connection broke off before the end. Nothing was kept.",
                false,
                std::nullopt,
                "000011"},
        RowCase{"not written",
                {.phase = Phase::failed,
                 .failure = Failure::destination,
                 .reason = "the folder /x cannot be made: Permission denied"},
                "Failed: the folder /x cannot be made: Permission denied. Nothing was kept.",
                false,
                std::nullopt,
                "000011"},
        RowCase{"no reason",
                {.phase = Phase::failed, .failure = Failure::other},
                "Failed: the download stopped. Nothing was kept.",
                false,
                std::nullopt,
                "000011"},
        RowCase{"cancelled",
                {.phase = Phase::cancelled},
                "Cancelled. Nothing was kept.",
                false,
                std::nullopt,
                "000011"}));

}  // namespace
}  // namespace morvik::downloads

namespace morvik::downloads {
namespace {

TEST(OpenFailures, NameTheKindOfFileByItsExtensionOrSayNone) {
    // The extension is shown in capitals, and only the part after the last dot counts:
    // "part.v2.Stl" gives STL. A name without one, a leading dot alone, a final dot, a letter
    // outside ASCII or an extension of ten characters all lead to the general wording.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"report.pdf", "No program on this computer opens PDF files"},
        {"part.v2.Stl", "No program on this computer opens STL files"},
        {"notes", "No program on this computer opens files of this kind"},
        {".profile", "No program on this computer opens files of this kind"},
        {"odd.t\xc3\xa9x", "No program on this computer opens files of this kind"},
        {"long.extension1", "No program on this computer opens files of this kind"},
        {"ends.", "No program on this computer opens files of this kind"},
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(no_program_opens(name), text) << name;
    EXPECT_EQ(no_file_manager_answered("/home/ann/Downloads"),
              "No file manager answered; the folder is /home/ann/Downloads");
}

}  // namespace
}  // namespace morvik::downloads

namespace morvik::downloads {
namespace {

TEST(RowButtonNames, SayWhatEachButtonDoesToWhichFileWhileTheLabelSaysOnlyWhat) {
    struct Case {
        RowButton button;
        std::string file, name;
        // Null marks a button without visible text, so its full name is the only wording it has.
        const char* label;
    };
    const std::vector<Case> cases{
        {RowButton::save, "report.csv", "Save report.csv", "Save"},
        {RowButton::cancel, "report.csv", "Cancel report.csv", "Cancel"},
        {RowButton::open, "report.csv", "Open report.csv", "Open"},
        {RowButton::show_in_folder, "report.csv", "Show report.csv in folder", "Show in folder"},
        {RowButton::retry, "broken.bin", "Retry broken.bin", "Retry"},
        {RowButton::dismiss, "report (2).csv", "Dismiss report (2).csv", nullptr},
        // A name is a value, never a pattern.
        {RowButton::open, "100%s %d.csv", "Open 100%s %d.csv", "Open"},
        // No name yet: the action alone.
        {RowButton::show_in_folder, "", "Show in folder", "Show in folder"},
        {RowButton::dismiss, "", "Dismiss", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(button_name(c.button, c.file), c.name) << c.name;
        const char* label = button_label(c.button);
        // EXPECT_STREQ compares the characters, as comparing two char pointers would only compare
        // addresses. A missing label is checked separately, so an empty string in place of null
        // would fail.
        if (c.label)
            EXPECT_STREQ(label, c.label) << c.name;
        else
            EXPECT_EQ(label, nullptr) << c.name;
    }
}

// Finished is narrower than no longer running: a failed download has stopped too, yet it does not
// count.
TEST(FinishedRows, AreTheSavedAndTheCancelledNeverTheFailedOrRunning) {
    EXPECT_TRUE(finished(Phase::saved));
    EXPECT_TRUE(finished(Phase::cancelled));
    EXPECT_FALSE(finished(Phase::failed));
    EXPECT_FALSE(finished(Phase::running));
    EXPECT_FALSE(finished(Phase::asking));
}

TEST(TimeLeft, IsKnownOnceTheSizeAndARateAreAndRoundsUp) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    RowState state{
        .phase = Phase::running, .received = 1000, .total = 4000, .elapsed = milliseconds{2000}};
    // 1000 bytes in 2 s is 500 a second, and the 3000 still missing need 6 seconds.
    EXPECT_EQ(time_left(state), seconds{6});
    state.received = 1001;
    EXPECT_EQ(time_left(state), seconds{6});  // 5.99 s, rounded up
    // One millisecond below the 2000 that were enough above, which fixes the limit from both
    // sides.
    state.elapsed = milliseconds{1999};
    EXPECT_EQ(time_left(state), std::nullopt);  // too soon to tell
    state.elapsed = milliseconds{2000};
    state.total.reset();
    EXPECT_EQ(time_left(state), std::nullopt);  // no size
    state.total = 4000;
    state.received = 0;
    EXPECT_EQ(time_left(state), std::nullopt);  // nothing came yet
    // The sizes are unsigned, so total minus received would wrap to a huge number here; this case
    // must be caught before the subtraction.
    state.received = 5000;
    EXPECT_EQ(time_left(state), std::nullopt);  // more than announced
    state = {.phase = Phase::running,
             .received = 1,
             .total = UINT64_MAX,
             .elapsed = milliseconds{1'000'000'000}};
    // One byte in a million seconds, with nearly 2^64 still to come, gives about 1.8e25 seconds,
    // more than a 64-bit count can hold. The result stops at 365 days.
    EXPECT_EQ(time_left(state), seconds{365L * 24 * 3600});  // bounded
    // Size and rate are still there, so the phase alone takes the estimate away.
    state.phase = Phase::saved;
    EXPECT_EQ(time_left(state), std::nullopt);
}

TEST(TimeLeftText, CountsSecondsThenMinutesThenHoursRoundingUp) {
    using std::chrono::seconds;
    // The unit is chosen from the seconds before rounding: 3599 is still under an hour, so it
    // reads "60 minutes left" and not "1 hour left". Each started minute or hour counts in full,
    // so 61 seconds give 2 minutes and 7201 give 3 hours. A count of one takes the singular.
    const std::vector<std::pair<long, std::string>> cases{
        {1, "1 second left"},   {59, "59 seconds left"},   {60, "1 minute left"},
        {61, "2 minutes left"}, {3599, "60 minutes left"}, {3600, "1 hour left"},
        {7201, "3 hours left"},
    };
    for (const auto& [left, text] : cases) EXPECT_EQ(time_left_text(seconds{left}), text) << left;
}

}  // namespace
}  // namespace morvik::downloads
