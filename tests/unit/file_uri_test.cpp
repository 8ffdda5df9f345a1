/*
 * Checks that the scheme alone makes a string a file URI, in any letter case and after leading
 * blanks, whatever host, path or percent escapes follow it.
 */
#include "common/file_uri.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvik {
namespace {

struct FileUriCase {
    std::string uri;
    bool file;
};

class FileUri : public testing::TestWithParam<FileUriCase> {};

TEST_P(FileUri, IsKnownByItsScheme) {
    EXPECT_EQ(is_file_uri(GetParam().uri), GetParam().file) << GetParam().uri;
}

// The scheme must be whole and come first: "file:" counts, "file" without its colon does not. The
// last row gives its length, 10, because a string built from the bare literal would end at the
// leading NUL and be empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileUri,
    testing::Values(FileUriCase{"file:///home/u/a.txt", true},
                    FileUriCase{"file://localhost/etc/passwd", true},
                    FileUriCase{"FILE:///etc/passwd", true}, FileUriCase{"File:/x", true},
                    FileUriCase{"file:///tmp/caf%C3%A9%20%FF%FE.txt", true},
                    FileUriCase{"  file:///x", true}, FileUriCase{"file:", true},
                    FileUriCase{"https://example.com/file:///x", false},
                    FileUriCase{"http://example.com/", false}, FileUriCase{"fil:///x", false},
                    FileUriCase{"files:///x", false}, FileUriCase{"/etc/passwd", false},
                    FileUriCase{"", false}, FileUriCase{"   ", false}, FileUriCase{"file", false},
                    FileUriCase{std::string("\0file:///x", 10), false}));

}  // namespace
}  // namespace morvik
