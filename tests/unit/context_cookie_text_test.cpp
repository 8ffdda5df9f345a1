#include "context/cookie_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace morvik::context {
namespace {

using namespace std::string_literals;

// Lines as libsoup writes them.
const std::string header =
    "# HTTP Cookie File\n"
    "# http://www.netscape.com/newsref/std/cookie_spec.html\n"
    "# This is a generated file!  Do not edit.\n"
    "# To delete cookies, use the Cookie Manager.\n\n";
const std::string cookie_a = "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\ta\t1\tLax\n";
const std::string cookie_b =
    "#HttpOnly_.example.com\tTRUE\t/app\tTRUE\t1893456000\tsession\tx-Y_z.9\tStrict\n";
const std::string cookie_c = "dashboard.morvik.app\tFALSE\t/\tTRUE\t4102444800\tc\t\tNone\n";
// Written by an older libsoup, without the same-site field.
const std::string older = "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\told\t1\n";
const std::string header_text = header.substr(0, header.size() - 1);  // without the blank line

struct DamageCase {
    const char* name;
    std::string contents;
    std::string clean;  // what is kept
    bool damaged;
    std::size_t cookies;
    std::size_t dropped;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class CookieDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(CookieDamage, KeepsEveryWellFormedLine) {
    const auto& c = GetParam();
    const CookieText text = clean_cookie_text(c.contents);
    EXPECT_EQ(text.clean, c.clean);
    EXPECT_EQ(text.damaged, c.damaged);
    EXPECT_EQ(text.cookies, c.cookies);
    EXPECT_EQ(text.dropped, c.dropped);
}

const std::string nuls(4096, '\0');
const std::string long_value(longest_cookie_line, 'v');

INSTANTIATE_TEST_SUITE_P(
    Cases, CookieDamage,
    testing::Values(
        DamageCase{"intact", header + cookie_a + cookie_b + cookie_c,
                   header_text + cookie_a + cookie_b + cookie_c, false, 3, 0},
        DamageCase{"empty", "", "", false, 0, 0},
        DamageCase{"header_only", header, header_text, false, 0, 0},
        DamageCase{"older_seven_fields", older + cookie_a, older + cookie_a, false, 2, 0},
        // libsoup ends a line at CR as at LF: CRLF reads as lines and blanks.
        DamageCase{"crlf", "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\ta\t1\tLax\r\n" + cookie_c,
                   cookie_a + cookie_c, false, 2, 0},
        DamageCase{"blank_lines_and_spaces", cookie_a + "\n\n   \n" + cookie_c, cookie_a + cookie_c,
                   false, 2, 0},
        DamageCase{"garbage_bytes", cookie_a + "\x89PNG\x1a\xff\xfe junk\n" + cookie_c,
                   cookie_a + cookie_c, true, 2, 1},
        // A crash can leave a block of NULs where a write was due; libsoup
        // stops at the first and loses every cookie behind it.
        DamageCase{"block_of_nuls", cookie_a + nuls + cookie_b + cookie_c,
                   cookie_a + cookie_b + cookie_c, true, 3, 0},
        DamageCase{"nuls_then_glued_line", cookie_a + nuls + "\n" + cookie_b, cookie_a + cookie_b,
                   true, 2, 0},
        DamageCase{"nul_inside_a_line",
                   "127.0.0.1\tFALSE\t/\tFAL\0SE\t1893456000\ta\t1\tLax\n"s + cookie_c, cookie_c,
                   true, 1, 2},
        DamageCase{"truncated_line_in_the_middle",
                   cookie_a + "127.0.0.1\tFALSE\t/\tFA\n" + cookie_c, cookie_a + cookie_c, true, 2,
                   1},
        DamageCase{"truncated_last_line", cookie_a + cookie_c + "127.0.0.1\tFALSE\t/\tFALSE\t18934",
                   cookie_a + cookie_c, true, 2, 1},
        // A whole line of the older form without its newline: libsoup reads
        // it, so it is kept.
        DamageCase{"older_last_line_without_newline", cookie_a + older.substr(0, older.size() - 1),
                   cookie_a + older, true, 2, 0},
        DamageCase{"only_line_without_newline", cookie_c.substr(0, cookie_c.size() - 1), cookie_c,
                   true, 1, 0},
        // Whole but for its newline: kept, and the file mended.
        DamageCase{"last_line_without_newline", cookie_a + cookie_c.substr(0, cookie_c.size() - 1),
                   cookie_a + cookie_c, true, 2, 0},
        DamageCase{"binary_junk_with_tabs",
                   cookie_a + "\xc3\x28\tFALSE\t/\tFALSE\t1\t\xa0\xa1\t\xf0\x28\x8c\n" + cookie_c,
                   cookie_a + cookie_c, true, 2, 1},
        DamageCase{
            "junk_in_a_field",
            cookie_a + "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tb\t\x01\x02\tLax\n" + cookie_c,
            cookie_a + cookie_c, true, 2, 1},
        DamageCase{"over_long_line",
                   cookie_a + "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tbig\t" + long_value +
                       "\tLax\n" + cookie_c,
                   cookie_a + cookie_c, true, 2, 1},
        DamageCase{"unknown_same_site",
                   cookie_a + "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tb\t2\tLux\n", cookie_a, true,
                   1, 1},
        DamageCase{"expiry_not_a_number",
                   cookie_a + "127.0.0.1\tFALSE\t/\tFALSE\t18x3456000\tb\t2\tLax\n", cookie_a, true,
                   1, 1},
        DamageCase{"too_many_fields",
                   cookie_a + "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tb\t2\tLax\textra\n",
                   cookie_a, true, 1, 1},
        DamageCase{"path_not_from_the_root",
                   cookie_a + "127.0.0.1\tFALSE\tapp\tFALSE\t1893456000\tb\t2\tLax\n", cookie_a,
                   true, 1, 1},
        DamageCase{"flag_not_a_boolean",
                   cookie_a + "127.0.0.1\tMAYBE\t/\tFALSE\t1893456000\tb\t2\tLax\n", cookie_a, true,
                   1, 1},
        DamageCase{"line_starting_with_a_space", " " + cookie_a + cookie_c, cookie_c, true, 1, 1},
        // Cut at a NUL where seven fields remain: a value cut short, not a cookie.
        DamageCase{"nul_in_a_value",
                   cookie_a + "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tb\tab\0cd\tLax\n"s, cookie_a,
                   true, 1, 2},
        DamageCase{"only_nuls", nuls, "", true, 0, 0},
        DamageCase{"http_only_mark_alone", cookie_a + "#HttpOnly_\n", cookie_a, true, 1, 1},
        DamageCase{"utf8_value", "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tname\tcaf\xc3\xa9\tLax\n",
                   "127.0.0.1\tFALSE\t/\tFALSE\t1893456000\tname\tcaf\xc3\xa9\tLax\n", false, 1,
                   0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TextCookies, EachCookieLineAsLibsoupReadsIt) {
    const std::string text = header + cookie_a + cookie_b + "\x89junk\n" + cookie_c + older +
                             "127.0.0.1\tFALSE\t/\tFALSE\t1000\texpired\t1\tLax\n" +
                             "127.0.0.1\tFALSE\t/\tFALSE\t99999999999999999999\tfar\t1\tNone";
    const auto cookies = text_cookies(text, 1767780930);
    ASSERT_EQ(cookies.size(), 5u);
    EXPECT_EQ(cookies[0],
              (TextCookie{"127.0.0.1", false, "/", false, 1893456000, "a", "1", SameSite::lax}));
    EXPECT_EQ(cookies[1], (TextCookie{".example.com", true, "/app", true, 1893456000, "session",
                                      "x-Y_z.9", SameSite::strict}));
    EXPECT_EQ(cookies[2], (TextCookie{"dashboard.morvik.app", false, "/", true, 4102444800, "c", "",
                                      SameSite::none}));
    EXPECT_EQ(cookies[3],
              (TextCookie{"127.0.0.1", false, "/", false, 1893456000, "old", "1", std::nullopt}));
    // Past the largest expiry that can be held: as far off as it goes.
    EXPECT_EQ(cookies[4].name, "far");
    EXPECT_EQ(cookies[4].expires, UINT64_MAX);
}

}  // namespace
}  // namespace morvik::context
