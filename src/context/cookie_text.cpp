#include "context/cookie_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/url.hpp"

namespace morvik::context {
namespace {

constexpr std::string_view http_only_mark = "#HttpOnly_";

bool has_control(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// UTF-8 text without control characters; tabs separate fields, so none is left.
bool plain_text(std::string_view text) {
    return !has_control(text) && utf8_lossy(text) == text;
}

bool ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool boolean(std::string_view field) {
    return field == "TRUE" || field == "FALSE";
}

bool decimal(std::string_view field) {
    return !field.empty() && field.size() <= 20 &&
           std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// A cookie line in the form libsoup writes, which libsoup reads back into the
// same cookie.
bool cookie_line(std::string_view line) {
    if (line.starts_with(http_only_mark)) line.remove_prefix(http_only_mark.size());
    if (line.empty() || line.front() == '#') return false;
    const auto fields = fields_of(line);
    if (fields.size() != 7 && fields.size() != 8) return false;
    const auto domain = fields[0], path = fields[2];
    if (domain.empty() || std::any_of(domain.begin(), domain.end(), ascii_space)) return false;
    if (!boolean(fields[1]) || !boolean(fields[3]) || !decimal(fields[4])) return false;
    if (!path.starts_with('/')) return false;
    if (!std::all_of(fields.begin(), fields.begin() + 7, plain_text)) return false;
    if (fields.size() == 8 && fields[7] != "Lax" && fields[7] != "Strict" && fields[7] != "None")
        return false;
    return true;
}

enum class Line { blank, comment, cookie, damage };

Line kind_of(std::string_view line) {
    if (line.size() > longest_cookie_line) return Line::damage;
    if (std::all_of(line.begin(), line.end(), ascii_space)) return Line::blank;
    if (ascii_space(line.front())) return Line::damage;  // libsoup passes over it
    if (line.front() == '#' && !line.starts_with(http_only_mark))
        return plain_text(line) ? Line::comment : Line::damage;
    return cookie_line(line) ? Line::cookie : Line::damage;
}

}  // namespace

CookieText clean_cookie_text(std::string_view contents) {
    CookieText out;
    while (!contents.empty()) {
        const auto end = contents.find_first_of(std::string_view("\r\n\0", 3));
        const bool last = end == std::string_view::npos;
        const auto line = contents.substr(0, end);
        const char ending = last ? '\0' : contents[end];
        contents.remove_prefix(last ? contents.size() : end + 1);

        // libsoup reads nothing past a NUL; here it only ends the line.
        if (!last && ending == '\0') out.damaged = true;
        const Line kind = kind_of(line);
        if (kind == Line::blank) continue;
        // A line that a NUL ends was cut short by a crash, unless it is a
        // whole cookie line of today's form (eight fields). A last line
        // without its newline is kept when it is a cookie line, as libsoup
        // reads it; either way the file needs mending before libsoup appends
        // to it.
        const bool cut = !last && ending == '\0' && kind != Line::comment &&
                         !(kind == Line::cookie && fields_of(line).size() == 8);
        if (last) out.damaged = true;
        if (kind == Line::damage || cut) {
            out.damaged = true;
            ++out.dropped;
            continue;
        }
        out.clean.append(line);
        out.clean += '\n';
        if (kind == Line::cookie) ++out.cookies;
    }
    return out;
}

std::vector<TextCookie> text_cookies(std::string_view contents, std::time_t now) {
    const CookieText text = clean_cookie_text(contents);
    std::vector<TextCookie> cookies;
    std::string_view rest = text.clean;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (kind_of(line) != Line::cookie) continue;
        TextCookie cookie;
        if (line.starts_with(http_only_mark)) {
            cookie.http_only = true;
            line.remove_prefix(http_only_mark.size());
        }
        const auto fields = fields_of(line);
        cookie.domain = fields[0];
        cookie.path = fields[2];
        cookie.secure = fields[3] == "TRUE";
        // Twenty digits at most; beyond the range of the type, far in the future.
        std::uint64_t expires = 0;
        for (const char digit : fields[4]) {
            const auto d = static_cast<std::uint64_t>(digit - '0');
            if (expires > (UINT64_MAX - d) / 10) {
                expires = UINT64_MAX;
                break;
            }
            expires = expires * 10 + d;
        }
        cookie.expires = expires;
        if (now >= 0 && expires <= static_cast<std::uint64_t>(now)) continue;
        cookie.name = fields[5];
        cookie.value = fields[6];
        if (fields.size() == 8)
            cookie.same_site = fields[7] == "Strict" ? SameSite::strict
                               : fields[7] == "Lax"  ? SameSite::lax
                                                     : SameSite::none;
        cookies.push_back(std::move(cookie));
    }
    return cookies;
}

}  // namespace morvik::context
