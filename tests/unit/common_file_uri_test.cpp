#include "common/file_uri.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P(
    Cases, FileUri,
    testing::Values(
        FileUriCase{"file:///home/u/a.txt", true}, FileUriCase{"file://localhost/etc/passwd", true},
        FileUriCase{"FILE:///etc/passwd", true}, FileUriCase{"File:/x", true},
        FileUriCase{"file:///tmp/caf%C3%A9%20%FF%FE.txt", true}, FileUriCase{"  file:///x", true},
        FileUriCase{"file:", true}, FileUriCase{"https://example.com/file:///x", false},
        FileUriCase{"http://example.com/", false}, FileUriCase{"fil:///x", false},
        FileUriCase{"files:///x", false}, FileUriCase{"/etc/passwd", false}, FileUriCase{"", false},
        FileUriCase{"   ", false}, FileUriCase{"file", false},
        // WebKit's URL parser skips control characters before a
        // URL, NUL included, and drops tabs, CRs and LFs in it.
        FileUriCase{std::string("\0file:///x", 10), true}, FileUriCase{"\x01\x1f file:///x", true},
        FileUriCase{"fi\tle:///x", true}, FileUriCase{"f\ri\nle:///x", true},
        FileUriCase{"\xe3\x80\x80"
                    "file:///x",
                    true},
        FileUriCase{"\xe2\x80\x8a\xc2\xa0"
                    "file:///x",
                    true},
        FileUriCase{"\xef\xbb\xbf"
                    "file:///x",
                    true},
        FileUriCase{"#file:///x", false}, FileUriCase{"x-file:///x", false},
        FileUriCase{"file+x:///x", false}, FileUriCase{"fi le:///x", false},
        FileUriCase{"\xe2\x80\x8b"
                    "file:///x",
                    false}));

// A drag target's bytes, and the file URIs read from them.
struct DragBytesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> files;
};

void PrintTo(const DragBytesCase& c, std::ostream* out) {
    *out << c.name;
}

class UriListBytes : public testing::TestWithParam<DragBytesCase> {};

TEST_P(UriListBytes, YieldEveryFileUriAnyReaderSees) {
    EXPECT_EQ(file_uris_in_list(GetParam().bytes), GetParam().files);
}

using Files = std::vector<std::string>;
using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, UriListBytes,
    testing::Values(
        DragBytesCase{"files", "file:///home/u/a.txt\r\nfile:///tmp/b\r\n",
                      Files{"file:///home/u/a.txt", "file:///tmp/b"}},
        DragBytesCase{"links_only", "http://127.0.0.1/plain\r\nhttps://example.invalid/a?b=c\r\n",
                      Files{}},
        DragBytesCase{"empty", "", Files{}},
        DragBytesCase{"comments_and_blanks", "# file:///etc/passwd\r\n\r\n  \r\n", Files{}},
        DragBytesCase{"mixed", "http://a/\nfile:///etc/passwd\n", Files{"file:///etc/passwd"}},
        DragBytesCase{"without_line_ends", "file:///etc/passwd", Files{"file:///etc/passwd"}},
        // GLib's reader stops at the NUL and sees only the link; WebKit reads
        // the whole list and finds the file on the next line.
        DragBytesCase{"file_after_a_nul", "http://a/\0\nfile:///etc/passwd\r\n"s,
                      Files{"file:///etc/passwd"}},
        DragBytesCase{"nul_before_a_file_in_its_line", "http://a/\r\n\0file:///etc/passwd\r\n"s,
                      Files{"file:///etc/passwd"}},
        DragBytesCase{"file_after_a_nul_inside_a_line", "http://a/\0file:///etc/passwd\n"s,
                      Files{"file:///etc/passwd"}},
        // GLib's reader ends the line at the CR and skips to the next LF.
        DragBytesCase{"file_after_a_cr_inside_a_line", "http://a/\rfile:///etc/passwd\n",
                      Files{"file:///etc/passwd"}},
        DragBytesCase{"cr_inside_the_scheme", "http://a/\nfi\rle:///etc/passwd\n",
                      Files{"fi\rle:///etc/passwd"}},
        DragBytesCase{"lines_ended_by_cr_alone", "http://a/\rfile:///x\rhttp://b/",
                      Files{"file:///x"}},
        DragBytesCase{"capitals_and_blanks", "  FILE:///etc/passwd \t\r\n",
                      Files{"FILE:///etc/passwd"}},
        DragBytesCase{"twice", "file:///x\r\nfile:///x\n", Files{"file:///x"}},
        // _NETSCAPE_URL: the URI, then its title.
        DragBytesCase{"netscape_url_of_a_file", "file:///etc/passwd\nPassword file",
                      Files{"file:///etc/passwd"}},
        DragBytesCase{"netscape_url_of_a_link", "https://example.invalid/\nExample", Files{}},
        DragBytesCase{"not_utf8", "file:///tmp/caf\xc3\xa9\xff\n",
                      Files{"file:///tmp/caf\xc3\xa9\xff"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// UTF-16 of a text: little-endian unless told, with a byte-order mark when asked.
std::string utf16(std::string_view text, bool big_endian = false, bool mark = false) {
    std::string out;
    if (mark) out += big_endian ? "\xfe\xff" : "\xff\xfe";
    for (const char c : text) {
        if (big_endian) out += '\0';
        out += c;
        if (!big_endian) out += '\0';
    }
    return out;
}

class MozUrlBytes : public testing::TestWithParam<DragBytesCase> {};

TEST_P(MozUrlBytes, YieldEveryFileUriOfEveryReading) {
    EXPECT_EQ(file_uris_in_moz_url(GetParam().bytes), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MozUrlBytes,
    testing::Values(
        DragBytesCase{"little_endian", utf16("file:///etc/passwd\npasswd"),
                      Files{"file:///etc/passwd"}},
        DragBytesCase{"little_endian_with_mark", utf16("file:///etc/passwd\npasswd", false, true),
                      Files{"file:///etc/passwd"}},
        DragBytesCase{"big_endian_with_mark", utf16("file:///etc/passwd\npasswd", true, true),
                      Files{"file:///etc/passwd"}},
        DragBytesCase{"big_endian", utf16("file:///etc/passwd", true), Files{"file:///etc/passwd"}},
        DragBytesCase{"a_link", utf16("https://example.invalid/\nExample", false, true), Files{}},
        DragBytesCase{"utf8_instead", "file:///etc/passwd\npasswd", Files{"file:///etc/passwd"}},
        DragBytesCase{"odd_length", utf16("file:///x") + "\x01", Files{"file:///x"}},
        DragBytesCase{"empty", "", Files{}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace morvik
