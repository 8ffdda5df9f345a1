#include "window_features/print_name.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvik::window_features {
namespace {

TEST(PrintFileName, IsThePagesTitleMadeIntoOneHarmlessFileName) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Q3 report", "Q3 report.pdf"},
        {"Sales / North", "Sales North.pdf"},
        {"../../.bashrc", "bashrc.pdf"},
        {"...", ""},
        {"", ""},
        {"  \t ", ""},
        {".hidden page", "hidden page.pdf"},
        {"a\nb\x01"
         "c\x7f",
         "a b c.pdf"},
        {"  Dashboard   —  live  ", "Dashboard — live.pdf"},
        {"v1.2 notes", "v1.2 notes.pdf"},
        {"minutes.PDF", "minutes.pdf"},
        {"Übersicht über Umsätze", "Übersicht über Umsätze.pdf"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(print_file_name(title), name) << title;
}

TEST(PrintFileName, IsBoundedAndCutAtACharacterBoundary) {
    // Two-byte characters: a cut at an odd byte would split one.
    std::string title = "x";
    for (int i = 0; i < 500; ++i) title += "\xc3\xa9";
    const std::string name = print_file_name(title);
    ASSERT_LE(name.size(), max_print_name_bytes + 4);
    EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
    const std::string base = name.substr(0, name.size() - 4);
    EXPECT_EQ(base.size(), max_print_name_bytes - 1);
    EXPECT_EQ(base.substr(base.size() - 2), "\xc3\xa9");
    // A title of a megabyte is read no further than its name needs.
    EXPECT_EQ(print_file_name(std::string(1 << 20, 'a')).size(), max_print_name_bytes + 4);
    // A cut that would end in a space loses it.
    EXPECT_EQ(print_file_name(std::string(max_print_name_bytes - 1, 'a') + " bc"),
              std::string(max_print_name_bytes - 1, 'a') + ".pdf");
}

TEST(PrintFolder, IsTheDocumentsFolderElseWhereDownloadsGo) {
    using Path = std::optional<std::filesystem::path>;
    struct Case {
        Path documents, downloads;
        std::filesystem::path folder;
    };
    const std::vector<Case> cases{
        {"/home/ann/Papers", "/home/ann/Incoming", "/home/ann/Papers"},
        {std::nullopt, "/home/ann/Incoming", "/home/ann/Incoming"},
        // The desktop says "home" for a folder it has not set up.
        {"/home/ann", "/home/ann/Incoming", "/home/ann/Incoming"},
        {"/home/ann/", std::nullopt, "/home/ann/Downloads"},
        {"Papers", std::nullopt, "/home/ann/Downloads"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(print_folder(c.documents, c.downloads, "/home/ann"), c.folder)
            << c.documents.value_or("none");
}

}  // namespace
}  // namespace morvik::window_features
