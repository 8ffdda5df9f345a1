/*
 * Parses text, optionally against a base URL, into one serialised string plus the offsets of its
 * parts, or returns an error message. The input is cleaned first, then a state machine walks it
 * and fills a record, handing host text to a separate parser that settles on a domain, IPv4, IPv6
 * or opaque form. Only a walk that succeeds is written out, and that step computes the offsets
 * with which the Url accessors slice the string. A base goes the other way: its parts are read
 * back into a record beforehand, so that relative input can copy them.
 */
#include "common/url.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

// The basic URL parser of the URL Standard (WHATWG), without state overrides:
// nothing here sets a single component of an existing URL.
//
// The parser walks the input byte by byte. Every percent-encode set holds all
// bytes above 0x7E, so encoding a code point is the same as encoding each byte
// of its UTF-8 form, and every delimiter the parser looks for is ASCII. The
// input is made valid UTF-8 first (U+FFFD for bad sequences), as the standard
// parses a string of scalar values.

namespace morvik {
namespace {

// Stands for the end of input. Bytes are handled as ints from 0 to 255, so -1 matches none of
// them. It must not reach append_encoded, which would write it as %FF.
constexpr int kEof = -1;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
constexpr char kHexUpper[] = "0123456789ABCDEF";

constexpr bool is_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_alnum(int c) {
    return is_alpha(c) || is_digit(c);
}
constexpr bool is_hex(int c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr int hex_value(int c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// The cast matters: where char is signed, byte 0xFF would otherwise become -1 and look like kEof.
constexpr int byte_at(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// Controls, 0x7F and non-ASCII bytes are encoded in all sets, so the switch only sorts printable
// ASCII. Path adds to query, and userinfo adds to path. '%' is in none of the sets, so escapes
// already in the input pass through: %41 stays %41 and does not become %2541.
constexpr bool in_encode_set(unsigned char b, PercentEncodeSet set) {
    if (b < 0x20 || b > 0x7E) return true;
    const auto query = [b] { return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>'; };
    const auto path = [&] {
        return query() || b == '?' || b == '^' || b == '`' || b == '{' || b == '}';
    };
    switch (set) {
        case PercentEncodeSet::c0_control:
            return false;
        case PercentEncodeSet::fragment:
            return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
        case PercentEncodeSet::query:
            return query();
        case PercentEncodeSet::special_query:
            return query() || b == '\'';
        case PercentEncodeSet::path:
            return path();
        case PercentEncodeSet::userinfo:
            return path() || b == '/' || b == ':' || b == ';' || b == '=' || b == '@' ||
                   (b >= '[' && b <= '^') || b == '|';
    }
    return true;
}

// Writes one byte, as itself or as '%' and two upper-case hex digits. A space in the path set
// gives %20: 0x20 >> 4 is 2 and 0x20 & 0xF is 0. A multi-byte character takes one call per byte,
// so é (C3 A9) becomes %C3%A9.
void append_encoded(std::string& out, int c, PercentEncodeSet set) {
    const auto b = static_cast<unsigned char>(c);
    if (in_encode_set(b, set)) {
        out += '%';
        out += kHexUpper[b >> 4];
        out += kHexUpper[b & 0xF];
    } else {
        out += static_cast<char>(b);
    }
}

// Decodes in one pass, so a decoded '%' is not read again: %2541 gives %41, not A. A '%' without
// two hex digits after it is copied as it stands. The result may be invalid UTF-8, so the callers
// pass it to utf8_lossy.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && is_hex(byte_at(text, i + 1)) &&
            is_hex(byte_at(text, i + 2))) {
            out += static_cast<char>(hex_value(byte_at(text, i + 1)) * 16 +
                                     hex_value(byte_at(text, i + 2)));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Decodes text that is known to be valid UTF-8.
std::u32string decode_valid_utf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow, and the mask below keeps its
        // payload bits. For é, C3 A9, extra is 1, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives 0xE9.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0   ? b
                      : extra == 1 ? (b & 0x1Fu)
                      : extra == 2 ? (b & 0x0Fu)
                                   : (b & 0x07u);
        ++i;
        for (; extra > 0 && i < s.size(); --extra, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
        out += cp;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Hosts

constexpr bool is_forbidden_host(int c) {
    switch (c) {
        case 0x00:
        case 0x09:
        case 0x0A:
        case 0x0D:
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}
// A domain is held to more than an opaque host. '%' is refused because the text was
// percent-decoded before, so one that is left came from %25 or a broken escape.
constexpr bool is_forbidden_domain(int c) {
    return is_forbidden_host(c) || (c >= 0 && c <= 0x1F) || c == '%' || c == 0x7F;
}

// IDNA. Domain names get the UTS #46 ToASCII conversion in a reduced form: a
// simple lower-casing of the common alphabets (ASCII, Latin-1, Latin
// Extended-A, Greek, Cyrillic, Armenian), the full stops U+3002, U+FF0E and
// U+FF61 read as '.', the soft hyphen dropped, and Punycode for every label that
// is not ASCII. The full UTS #46 mapping and validity tables (NFC, width
// folding, bidi and joiner rules) are out of scope; a few code points that it
// always rejects are rejected here too.
char32_t simple_lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        // Latin Extended-A puts each small letter right after its capital, but the capital has an
        // even number in the rest of the block and an odd one in these two stretches: 0x100 goes
        // to 0x101, while 0x139 goes to 0x13A.
        const bool odd_is_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (odd_is_upper) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x531 && c <= 0x556) return c + 0x30;
    return c;
}

// Since utf8_lossy writes U+FFFD for broken bytes, a host that decodes to invalid UTF-8 fails
// here. The mask catches the last two code points of each plane, such as U+FFFE and U+1FFFF.
bool is_rejected_in_domain(char32_t c) {
    return (c >= 0x80 && c <= 0xA0) || c == 0xFFFD || (c >= 0xFDD0 && c <= 0xFDEF) ||
           (c & 0xFFFE) == 0xFFFE || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
}

// Punycode work grows with the square of a label's length, so labels that
// need it are held to the DNS label limit of 63 bytes in their ASCII form,
// both ways round; longer ones are refused, never cut.
constexpr std::size_t kMaxIdnLabel = 63;

constexpr std::uint32_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
constexpr std::uint32_t kInitialBias = 72, kInitialN = 128;

// Sets the bias for the next number from the size of the last one; the first is damped harder.
// With delta 745, 6 points and first set: 745 / 700 is 1, 1 / 6 adds 0, the loop is skipped as 1
// is not above 455, and 36 * 1 / 39 gives 0.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTmin) * kTmax) / 2) {
        delta /= kBase - kTmin;
        k += kBase;
    }
    return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
}

constexpr char punycode_digit(std::uint32_t d) {
    return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

// How far k lies past the bias, held between 1 and 26. A digit below this value is the last of its
// number, which is how the decoder finds the end without a separator.
std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
    if (k <= bias) return kTmin;
    if (k >= bias + kTmax) return kTmax;
    return k - bias;
}

// Copies the ASCII characters first, then adds the rest in rising code point order, each as a
// number that combines the step in code point with the place to insert it. For bücher the output
// starts as bcher-; n rises from 128 to 252, so delta is 124 * 6 = 744, and the b before ü makes
// it 745. That is written as the digits 10, 21 and 0, giving bcher-kva. Returns nothing on
// overflow.
std::optional<std::string> punycode_encode(const std::u32string& input) {
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::string out;
    for (char32_t c : input)
        if (c < 0x80) out += static_cast<char>(c);
    const auto basic = static_cast<std::uint32_t>(out.size());
    std::uint32_t handled = basic;
    if (basic > 0) out += '-';
    std::uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
    const auto length = static_cast<std::uint32_t>(input.size());
    while (handled < length) {
        std::uint32_t m = kMax;
        for (char32_t c : input)
            if (c >= n && c < m) m = c;
        // Written as a division because the product itself could wrap, which would give a wrong
        // label instead of an error.
        if ((m - n) > (kMax - delta) / (handled + 1)) return std::nullopt;
        delta += (m - n) * (handled + 1);
        n = m;
        for (char32_t c : input) {
            if (c < n && ++delta == 0) return std::nullopt;
            if (c != n) continue;
            std::uint32_t q = delta;
            for (std::uint32_t k = kBase;; k += kBase) {
                const std::uint32_t t = threshold(k, bias);
                if (q < t) break;
                out += punycode_digit(t + (q - t) % (kBase - t));
                q = (q - t) / (kBase - t);
            }
            out += punycode_digit(q);
            bias = adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return out;
}

// Reverses punycode_encode. The text before the last '-' is copied, then each number read is
// divided by the length the output is about to have: the quotient moves n on and the remainder is
// the place to insert. In bcher-kva, k, v and a are 10, 21 and 0, so i is 10 + 21 * 35 = 745; 745
// / 6 is 124, making n 252, and 745 % 6 is 1, so ü goes in at index 1.
std::optional<std::u32string> punycode_decode(std::string_view input) {
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::u32string out;
    const std::size_t dash = input.rfind('-');
    std::size_t in = 0;
    // A delimiter at the very start is not one: it has no basic code points before it.
    if (dash != std::string_view::npos && dash > 0) {
        for (std::size_t j = 0; j < dash; ++j) {
            if (static_cast<unsigned char>(input[j]) >= 0x80) return std::nullopt;
            out += static_cast<char32_t>(input[j]);
        }
        in = dash + 1;
    }
    std::uint32_t n = kInitialN, i = 0, bias = kInitialBias;
    while (in < input.size()) {
        const std::uint32_t old_i = i;
        std::uint32_t w = 1;
        for (std::uint32_t k = kBase;; k += kBase) {
            if (in >= input.size()) return std::nullopt;
            const int c = byte_at(input, in++);
            std::uint32_t digit = 0;
            if (c >= 'a' && c <= 'z')
                digit = static_cast<std::uint32_t>(c - 'a');
            else if (c >= 'A' && c <= 'Z')
                digit = static_cast<std::uint32_t>(c - 'A');
            else if (is_digit(c))
                digit = static_cast<std::uint32_t>(c - '0' + 26);
            else
                return std::nullopt;
            // This test and the one on w divide first, so that neither i nor w can wrap.
            if (digit > (kMax - i) / w) return std::nullopt;
            i += digit * w;
            const std::uint32_t t = threshold(k, bias);
            if (digit < t) break;
            if (w > kMax / (kBase - t)) return std::nullopt;
            w *= kBase - t;
        }
        const auto points = static_cast<std::uint32_t>(out.size() + 1);
        bias = adapt(i - old_i, points, old_i == 0);
        if (i / points > kMax - n) return std::nullopt;
        n += i / points;
        i %= points;
        if (n < 0x80 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
        out.insert(out.begin() + i, static_cast<char32_t>(n));
        ++i;
    }
    return out;
}

// One label of a domain, already lower-cased, appended in its ASCII form.
bool label_to_ascii(const std::u32string& label, std::string& out) {
    // A plain ASCII label goes out as it is, whatever its length, unless it claims to be Punycode
    // by its xn-- prefix. An empty label also takes this path, which lets a..b and a trailing dot
    // through.
    const bool ascii = std::all_of(label.begin(), label.end(), [](char32_t c) { return c < 0x80; });
    if (ascii) {
        std::string text(label.begin(), label.end());
        if (text.starts_with("xn--")) {
            // An ACE label must decode, and to something that is not plain ASCII.
            if (text.size() > kMaxIdnLabel) return false;
            auto decoded = punycode_decode(std::string_view(text).substr(4));
            if (!decoded || decoded->empty()) return false;
            bool has_non_ascii = false;
            for (char32_t c : *decoded) {
                if (c >= 0x80) has_non_ascii = true;
                // The decoded text has to be what domain_to_ascii would itself have encoded. A
                // capital, a soft hyphen or one of the alternative full stops would have been
                // changed or dropped there, so a label that hides one is refused.
                if (is_rejected_in_domain(c) || simple_lower(c) != c || c == 0xAD || c == 0x3002 ||
                    c == 0xFF0E || c == 0xFF61)
                    return false;
            }
            // xn--abc- decodes to plain abc, which has no need of the prefix and would otherwise
            // have two spellings.
            if (!has_non_ascii) return false;
        }
        out += text;
        return true;
    }
    if (label.size() > kMaxIdnLabel) return false;
    auto encoded = punycode_encode(label);
    if (!encoded || encoded->size() + 4 > kMaxIdnLabel) return false;
    out += "xn--";
    out += *encoded;
    return true;
}

// While error is null, kind and text hold the host in serialised form. The errors set here are
// string literals, so nothing has to free them.
struct HostResult {
    Url::HostKind kind = Url::HostKind::none;
    std::string text;
    const char* error = nullptr;
};

HostResult host_error(const char* message) {
    HostResult r;
    r.error = message;
    return r;
}

// Characters collect in label until a full stop or the end, where flush converts and appends them.
// Lower-casing comes before encoding, as the Punycode of Ü and ü would differ: BÜCHER.x becomes
// xn--bcher-kva.x. An empty result is an error, even when the input held soft hyphens.
HostResult domain_to_ascii(std::string_view domain_utf8) {
    std::string ascii;
    ascii.reserve(domain_utf8.size());
    std::u32string label;
    const auto flush = [&] {
        if (!label_to_ascii(label, ascii)) return false;
        label.clear();
        return true;
    };
    for (char32_t c : decode_valid_utf8(domain_utf8)) {
        if (c == 0xAD) continue;
        if (c == 0x3002 || c == 0xFF0E || c == 0xFF61) c = '.';
        if (c == '.') {
            if (!flush()) return host_error("invalid international domain name");
            ascii += '.';
            continue;
        }
        c = simple_lower(c);
        if (is_rejected_in_domain(c)) return host_error("invalid international domain name");
        label += c;
    }
    if (!flush()) return host_error("invalid international domain name");
    if (ascii.empty()) return host_error("empty host");
    // Checked on the finished text because percent-decoding may have brought in delimiters: a%2Fb
    // is a/b by now, and a '/' inside the host would change where the URL is split when read back.
    for (char ch : ascii)
        if (is_forbidden_domain(static_cast<unsigned char>(ch)))
            return host_error("invalid domain character");
    HostResult r;
    r.kind = Url::HostKind::domain;
    r.text = std::move(ascii);
    return r;
}

// The IPv4 number parser; values are saturated just above 2^32, which every
// caller treats as too large.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    // The prefix sets the radix: 0x10 is sixteen, 010 is eight and 10 is ten. A bare 0x leaves no
    // digits and counts as 0, while 08 fails, as 8 is not an octal digit.
    int radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    constexpr std::uint64_t kCap = (std::uint64_t{1} << 33);
    std::uint64_t value = 0;
    for (char ch : input) {
        const int c = static_cast<unsigned char>(ch);
        int digit = -1;
        if (radix == 16 && is_hex(c))
            digit = hex_value(c);
        else if (radix == 10 && is_digit(c))
            digit = c - '0';
        else if (radix == 8 && c >= '0' && c <= '7')
            digit = c - '0';
        if (digit < 0) return std::nullopt;
        // The cap leaves room: 2^33 times 16 plus a digit fits in 64 bits, so a long string of
        // digits cannot wrap round to a small number.
        value = std::min(
            kCap, value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit));
    }
    return value;
}

bool ends_in_number(std::string_view domain) {
    if (domain.ends_with('.')) {
        if (domain.size() == 1) return false;
        domain.remove_suffix(1);
    }
    const std::size_t dot = domain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    // Tested apart because 09 is all digits yet fails as an octal number; it still has to send the
    // host to parse_ipv4, which refuses it.
    if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_digit(c); }))
        return true;
    return parse_ipv4_number(last).has_value();
}

// Reads one to four dotted numbers. All but the last fill one byte each from the top, and the last
// fills the bytes that remain. 192.168.257 has count 3, so 257 covers two bytes: 192 << 24 plus
// 168 << 16 plus 257 is 192.168.1.1.
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
    std::array<std::uint64_t, 4> numbers{};
    std::size_t count = 0;
    if (input.ends_with('.') && input.size() > 1) input.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = input.find('.', start);
        const std::string_view part = input.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (count == numbers.size()) return std::nullopt;
        auto n = parse_ipv4_number(part);
        if (!n) return std::nullopt;
        numbers[count++] = *n;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (numbers[i] > 255) return std::nullopt;
    // 256 to the power of the bytes left for the last number: with count 4 it must be below 2^8,
    // with count 1 below 2^32. A number that parse_ipv4_number has capped is above both.
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
    if (numbers[count - 1] >= limit) return std::nullopt;
    std::uint64_t address = numbers[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift > 0) out += '.';
    }
    return out;
}

// Reads the hex groups in order and notes in compress where a '::' stood; the gap is opened only
// at the end, once the number of groups after it is known. Without '::' exactly eight pieces are
// required, and a second '::' fails. The last 32 bits may be dotted decimal.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    const auto at = [&](std::size_t i) { return i < input.size() ? byte_at(input, i) : kEof; };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (at(p) != kEof) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            if (compress) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && is_hex(at(p))) {
            value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            // The digits were read as hex but belong to a decimal number, so step back and read
            // them again. The dotted form fills two pieces, hence the limit of 6.
            p -= length;
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != kEof) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4)
                        ++p;
                    else
                        return std::nullopt;
                }
                if (!is_digit(at(p))) return std::nullopt;
                while (is_digit(at(p))) {
                    const int number = at(p) - '0';
                    if (ipv4_piece == -1)
                        ipv4_piece = number;
                    else if (ipv4_piece == 0)
                        return std::nullopt;
                    else
                        ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                // Two decimal numbers share one piece: 192.168 gives 192 * 256 + 168 = 0xC0A8, and
                // the index moves on after the second and the fourth.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (at(p) == kEof) return std::nullopt;
        } else if (at(p) != kEof) {
            return std::nullopt;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        // Moves the groups after the '::' to the end, last one first, trading places with zeros.
        // For 1::2 the array starts 1, 0, 2 with compress 2 and piece 3, so there is one swap, of
        // entries 7 and 2. The zeros left between are the gap.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

// Writes each group without leading zeros and adds the brackets that mark an IPv6 host. A
// best_start of 8 means that there is no run to shorten.
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // The first longest run of two or more zero pieces becomes "::".
    std::size_t best_start = 8, best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        // Strictly greater, so the first of two equal runs wins, and with best_length starting at
        // 1 a lone zero is written as 0.
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j;
    }
    std::string out = "[";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == best_start) {
            // The group before has already written one ':', so only a run at the very start needs
            // both: 1: followed by one more gives 1::2.
            out += i == 0 ? "::" : ":";
            i += best_length - 1;
            continue;
        }
        constexpr char kHexLower[] = "0123456789abcdef";
        char digits[4];
        int count = 0;
        unsigned v = address[i];
        do {
            digits[count++] = kHexLower[v & 0xF];
            v >>= 4;
        } while (v != 0);
        while (count > 0) out += digits[--count];
        if (i != 7) out += ':';
    }
    out += ']';
    return out;
}

// Brackets mean IPv6 for all schemes. Otherwise a scheme that is not special keeps its host as
// opaque text, possibly empty, with case and escapes untouched, while a special one has it
// decoded, lower-cased and checked for IPv4. The host A%41 stays A%41 after foo: but becomes aa
// after http:.
HostResult parse_host(std::string_view input, bool special) {
    if (input.starts_with('[')) {
        if (input.size() < 2 || !input.ends_with(']')) return host_error("invalid IPv6 address");
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return host_error("invalid IPv6 address");
        return HostResult{Url::HostKind::ipv6, serialize_ipv6(*address), nullptr};
    }
    if (!special) {
        for (char ch : input)
            if (is_forbidden_host(static_cast<unsigned char>(ch)))
                return host_error("invalid host character");
        std::string text = percent_encode(input, PercentEncodeSet::c0_control);
        return HostResult{input.empty() ? Url::HostKind::empty : Url::HostKind::opaque,
                          std::move(text), nullptr};
    }
    // The order matters: escapes are undone first and broken UTF-8 is replaced after, as
    // decode_valid_utf8 needs valid input. The IPv4 test runs on the result, so 10%2E1 is read as
    // the address 10.0.0.1.
    HostResult domain = domain_to_ascii(utf8_lossy(percent_decode(input)));
    if (domain.error || !ends_in_number(domain.text)) return domain;
    auto address = parse_ipv4(domain.text);
    if (!address) return host_error("invalid IPv4 address");
    return HostResult{Url::HostKind::ipv4, serialize_ipv4(*address), nullptr};
}

// ---------------------------------------------------------------------------
// Schemes and paths

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> port;
};
// In the parser these schemes read '\' as '/', need a host unless they are file, and get a path of
// at least '/'. A port equal to the one listed is dropped from the URL.
constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

bool is_special_scheme(std::string_view scheme) {
    return std::any_of(kSpecialSchemes.begin(), kSpecialSchemes.end(),
                       [&](const SpecialScheme& s) { return s.name == scheme; });
}

bool is_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(byte_at(s, 0)) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_drive_letter(std::string_view s) {
    return is_drive_letter(s) && s[1] == ':';
}
bool starts_with_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}
bool is_single_dot(std::string_view s) {
    return s == "." || iequals(s, "%2e");
}
// Encoded dots count as dots, in either letter case, so /a/%2E%2e/b is shortened just like
// /a/../b.
bool is_double_dot(std::string_view s) {
    return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// Removes leading and trailing C0 controls and spaces, and every tab and newline.
std::string clean_input(std::string_view raw) {
    std::string text = utf8_lossy(raw);
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    std::string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i)
        if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out += text[i];
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The parser

class UrlParser {
  public:
    static Expected<Url> parse(std::string_view input, const Url* base);

  private:
    // A URL being built; `path` holds a list path in its serialised form
    // ("/a/b", one '/' before each segment) or the opaque path's text.
    struct Record {
        std::string scheme;
        bool special = false;
        std::string username, password;
        Url::HostKind host_kind = Url::HostKind::none;
        std::string host;
        std::optional<std::uint16_t> port;
        bool opaque_path = false;
        std::string path;
        // The number of '/' in a list path, one per segment, so code that changes path has to
        // change this too. An opaque path does not use it.
        std::size_t segments = 0;
        std::optional<std::string> query, fragment;

        void set_scheme(std::string s) {
            scheme = std::move(s);
            special = is_special_scheme(scheme);
        }
        void append_segment(std::string_view segment) {
            path += '/';
            path += segment;
            ++segments;
        }
        // Drops the last segment, for '..' and before a relative path is added: /a/b becomes /a.
        // An empty path is left alone, so '..' cannot climb above the root. The drive letter of a
        // file URL stays too: /C: is three characters in one segment.
        void shorten() {
            if (scheme == "file" && segments == 1 && path.size() == 3 &&
                is_normalized_drive_letter(std::string_view(path).substr(1)))
                return;
            if (segments == 0) return;
            path.erase(path.rfind('/'));
            --segments;
        }
        std::string_view first_segment() const {
            const std::string_view p(path);
            if (segments == 0) return {};
            const std::size_t end = p.find('/', 1);
            return p.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        }
        void copy_host(const Record& from) {
            host_kind = from.host_kind;
            host = from.host;
        }
        void set_empty_host() {
            host_kind = Url::HostKind::empty;
            host.clear();
        }
        void copy_authority(const Record& from) {
            username = from.username;
            password = from.password;
            copy_host(from);
            port = from.port;
        }
        void copy_path_and_query(const Record& from) {
            path = from.path;
            segments = from.segments;
            query = from.query;
        }
    };

    enum class State {
        scheme_start,
        scheme,
        no_scheme,
        special_relative_or_authority,
        path_or_authority,
        relative,
        relative_slash,
        special_authority_slashes,
        special_authority_ignore_slashes,
        authority,
        host,
        port,
        file,
        file_slash,
        file_host,
        path_start,
        path,
        opaque_path,
        query,
        fragment,
    };

    UrlParser(std::string input, const Url* base) : input_(std::move(input)) {
        if (base) base_ = record_of(*base);
    }

    static Record record_of(const Url& url);
    static Expected<Url> build(const Record& record);

    bool run();
    // Returns false so that a state can end the walk with a single return statement. Only the
    // pointer to the message is kept.
    bool fail(const char* message) {
        error_ = message;
        return false;
    }
    bool set_host(std::string_view buffer, bool special) {
        HostResult result = parse_host(buffer, special);
        if (result.error) return fail(result.error);
        url_.host_kind = result.kind;
        url_.host = std::move(result.text);
        return true;
    }

    std::string input_;
    std::optional<Record> base_;
    Record url_;
    const char* error_ = "invalid URL";
};

// Rebuilds the parser's form from a finished URL. Counting '/' gives the segments, because a '/'
// inside a segment can only be stored as %2F.
UrlParser::Record UrlParser::record_of(const Url& url) {
    Record r;
    r.set_scheme(std::string(url.scheme()));
    r.username = url.username();
    r.password = url.password();
    r.host_kind = url.host_kind();
    if (auto host = url.host()) r.host = *host;
    r.port = url.port();
    r.opaque_path = url.cannot_be_a_base();
    r.path = url.path();
    if (!r.opaque_path)
        r.segments = static_cast<std::size_t>(std::count(r.path.begin(), r.path.end(), '/'));
    if (auto q = url.query()) r.query = std::string(*q);
    if (auto f = url.fragment()) r.fragment = std::string(*f);
    return r;
}

Expected<Url> UrlParser::parse(std::string_view input, const Url* base) {
    UrlParser parser(clean_input(input), base);
    if (!parser.run()) return Unexpected{std::string(parser.error_)};
    return build(parser.url_);
}

// One turn of the loop handles one byte in the current state. A state that decides without using
// the byte does --p, so the loop's ++p brings the same byte to the next state; p is signed because
// this can take it to -1. The end is handled like a byte: the loop stops only when a turn leaves p
// at n, so when a state steps back from kEof, the next one sees kEof as well.
bool UrlParser::run() {
    const std::string_view in(input_);
    const auto n = static_cast<std::ptrdiff_t>(in.size());
    const auto at = [&](std::ptrdiff_t i) {
        return i >= 0 && i < n ? byte_at(in, static_cast<std::size_t>(i)) : kEof;
    };
    State state = State::scheme_start;
    std::string buffer;
    bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
    // A '?' starts the query and a '#' the fragment; false for any other input.
    const auto start_query_or_fragment = [&](int c) {
        if (c == '?') {
            url_.query = "";
            state = State::query;
        } else if (c == '#') {
            url_.fragment = "";
            state = State::fragment;
        } else {
            return false;
        }
        return true;
    };

    for (std::ptrdiff_t p = 0;; ++p) {
        const int c = at(p);
        const auto rest = [&] { return in.substr(static_cast<std::size_t>(std::min(p, n))); };
        const bool special_slash = url_.special && c == '\\';
        // What ends an authority, host, port or path segment.
        const bool component_end = c == kEof || c == '/' || special_slash || c == '?' || c == '#';
        switch (state) {
            case State::scheme_start:
                if (is_alpha(c)) {
                    buffer += ascii_lower(static_cast<char>(c));
                    state = State::scheme;
                } else {
                    state = State::no_scheme;
                    --p;
                }
                break;

            case State::scheme:
                if (is_alnum(c) || c == '+' || c == '-' || c == '.') {
                    buffer += ascii_lower(static_cast<char>(c));
                } else if (c == ':') {
                    url_.set_scheme(std::move(buffer));
                    buffer.clear();
                    // file has its own states. Another special scheme that equals the base's may
                    // still be relative, as in http:x against an http base. For schemes that are
                    // not special, a '/' next means an authority or a list path, and anything else
                    // an opaque path, as in mailto:x.
                    if (url_.scheme == "file") {
                        state = State::file;
                    } else if (url_.special && base_ && base_->scheme == url_.scheme) {
                        state = State::special_relative_or_authority;
                    } else if (url_.special) {
                        state = State::special_authority_slashes;
                    } else if (at(p + 1) == '/') {
                        state = State::path_or_authority;
                        ++p;
                    } else {
                        url_.opaque_path = true;
                        state = State::opaque_path;
                    }
                } else {
                    // No ':' came, so this was no scheme: start over at the first byte, which p =
                    // -1 and the loop's ++p bring back. Input of letters alone, like abc, gets
                    // here at its end.
                    buffer.clear();
                    url_.set_scheme("");
                    state = State::no_scheme;
                    p = -1;
                }
                break;

            case State::no_scheme:
                if (!base_) return fail("relative URL without a base");
                // An opaque path has no segments to resolve against, so only a fragment can be
                // added to such a base.
                if (base_->opaque_path && c != '#') return fail("missing scheme");
                if (base_->opaque_path) {
                    url_.set_scheme(base_->scheme);
                    url_.opaque_path = true;
                    url_.copy_path_and_query(*base_);
                    url_.fragment = "";
                    state = State::fragment;
                } else {
                    state = base_->scheme == "file" ? State::file : State::relative;
                    --p;
                }
                break;

            case State::special_relative_or_authority:
                if (c == '/' && at(p + 1) == '/') {
                    state = State::special_authority_ignore_slashes;
                    ++p;
                } else {
                    state = State::relative;
                    --p;
                }
                break;

            case State::path_or_authority:
                if (c == '/') {
                    state = State::authority;
                } else {
                    state = State::path;
                    --p;
                }
                break;

            case State::relative:
                url_.set_scheme(base_->scheme);
                if (c == '/' || (url_.special && c == '\\')) {
                    state = State::relative_slash;
                } else {
                    // Takes everything from the base first, then removes what the input replaces.
                    // Against /a/b?q, empty input keeps path and query, ?x replaces the query, #f
                    // adds a fragment, and c drops the query, shortens the path to /a and goes on
                    // to give /a/c.
                    url_.copy_authority(*base_);
                    url_.copy_path_and_query(*base_);
                    if (!start_query_or_fragment(c) && c != kEof) {
                        url_.query.reset();
                        url_.shorten();
                        state = State::path;
                        --p;
                    }
                }
                break;

            case State::relative_slash:
                if (url_.special && (c == '/' || c == '\\')) {
                    state = State::special_authority_ignore_slashes;
                } else if (c == '/') {
                    state = State::authority;
                } else {
                    url_.copy_authority(*base_);
                    state = State::path;
                    --p;
                }
                break;

            case State::special_authority_slashes:
                state = State::special_authority_ignore_slashes;
                // The slashes are optional for special schemes: //h, /h and h after the colon end
                // up alike, as the next state skips all slashes.
                if (c == '/' && at(p + 1) == '/')
                    ++p;
                else
                    --p;
                break;

            case State::special_authority_ignore_slashes:
                if (c != '/' && c != '\\') {
                    state = State::authority;
                    --p;
                }
                break;

            case State::authority:
                if (c == '@') {
                    // Another '@' shows that the earlier one was part of the user name or
                    // password, so it is put back in encoded form: a@b@h gives the user a%40b.
                    if (at_sign_seen) buffer.insert(0, "%40");
                    at_sign_seen = true;
                    for (char ch : buffer) {
                        // Only the first ':' splits name and password; a later one belongs to the
                        // password and is encoded as %3A. The flag outlives this loop because the
                        // text may come in several pieces.
                        if (ch == ':' && !password_token_seen) {
                            password_token_seen = true;
                            continue;
                        }
                        append_encoded(password_token_seen ? url_.password : url_.username,
                                       static_cast<unsigned char>(ch), PercentEncodeSet::userinfo);
                    }
                    buffer.clear();
                } else if (component_end) {
                    if (at_sign_seen && buffer.empty()) return fail("empty host");
                    // No more '@' can follow, so the buffer holds host and port: go back to its
                    // first byte and read it again. With h:80 in the buffer and p at 15, p becomes
                    // 10 and the loop's ++p makes it 11, where h stands.
                    p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::host;
                } else {
                    buffer += static_cast<char>(c);
                }
                break;

            case State::host:
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty()) return fail("empty host");
                    if (!set_host(buffer, url_.special)) return false;
                    buffer.clear();
                    state = State::port;
                } else if (component_end) {
                    --p;
                    if (url_.special && buffer.empty()) return fail("empty host");
                    if (!set_host(buffer, url_.special)) return false;
                    buffer.clear();
                    state = State::path_start;
                } else {
                    if (c == '[') inside_brackets = true;
                    if (c == ']') inside_brackets = false;
                    buffer += static_cast<char>(c);
                }
                break;

            case State::port:
                if (is_digit(c)) {
                    buffer += static_cast<char>(c);
                } else if (component_end) {
                    if (!buffer.empty()) {
                        std::uint32_t value = 0;
                        // Tested after each digit, so value stays at or below 655359 and cannot
                        // wrap, however long the input.
                        for (char d : buffer) {
                            value = value * 10 + static_cast<std::uint32_t>(d - '0');
                            if (value > 65535) return fail("invalid port number");
                        }
                        const auto port = static_cast<std::uint16_t>(value);
                        // The scheme's default port is stored as no port, so that both spellings
                        // give the same URL. A ':' without digits also leaves it unset.
                        url_.port = port == Url::default_port(url_.scheme) ? std::nullopt
                                                                           : std::optional(port);
                        buffer.clear();
                    }
                    state = State::path_start;
                    --p;
                } else {
                    return fail("invalid port number");
                }
                break;

            case State::file:
                url_.set_scheme("file");
                url_.set_empty_host();
                if (c == '/' || c == '\\') {
                    state = State::file_slash;
                } else if (base_ && base_->scheme == "file") {
                    url_.copy_host(*base_);
                    url_.copy_path_and_query(*base_);
                    if (!start_query_or_fragment(c) && c != kEof) {
                        url_.query.reset();
                        if (!starts_with_drive_letter(rest())) {
                            url_.shorten();
                        } else {
                            url_.path.clear();
                            url_.segments = 0;
                        }
                        state = State::path;
                        --p;
                    }
                } else {
                    state = State::path;
                    --p;
                }
                break;

            case State::file_slash:
                if (c == '/' || c == '\\') {
                    state = State::file_host;
                } else {
                    if (base_ && base_->scheme == "file") {
                        url_.copy_host(*base_);
                        // Keeps the base's drive: /x against a base path of /C:/a gives /C:/x,
                        // unless the input names a drive itself.
                        if (!starts_with_drive_letter(rest()) &&
                            is_normalized_drive_letter(base_->first_segment()))
                            url_.append_segment(base_->first_segment());
                    }
                    state = State::path;
                    --p;
                }
                break;

            case State::file_host:
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p;
                    if (is_drive_letter(buffer)) {
                        // Kept in the buffer: it becomes the first path segment.
                        state = State::path;
                    } else if (buffer.empty()) {
                        url_.set_empty_host();
                        state = State::path_start;
                    } else {
                        if (!set_host(buffer, true)) return false;
                        // In a file URL localhost means this machine, just like no host, so both
                        // are stored as the empty host.
                        if (url_.host == "localhost") {
                            url_.set_empty_host();
                        }
                        buffer.clear();
                        state = State::path_start;
                    }
                } else {
                    buffer += static_cast<char>(c);
                }
                break;

            case State::path_start:
                if (url_.special) {
                    // A special URL gets at least one segment: at the end of the input, the path
                    // state runs with an empty buffer and adds '/'. Other schemes may keep an
                    // empty path. A leading slash is used up here, as append_segment writes its
                    // own.
                    state = State::path;
                    if (c != '/' && c != '\\') --p;
                } else if (!start_query_or_fragment(c) && c != kEof) {
                    state = State::path;
                    if (c != '/') --p;
                }
                break;

            case State::path: {
                const bool slash = c == '/' || special_slash;
                if (component_end) {
                    // Without a slash after it, a dot segment still leaves the path ending in '/':
                    // /a/b/.. shortens to /a and then gets an empty segment, giving /a/. With a
                    // slash, the next segment supplies that '/'.
                    if (is_double_dot(buffer)) {
                        url_.shorten();
                        if (!slash) url_.append_segment("");
                    } else if (is_single_dot(buffer)) {
                        if (!slash) url_.append_segment("");
                    } else {
                        // Only the first segment can be a drive, and C| is stored as C: so that
                        // shorten recognises it.
                        if (url_.scheme == "file" && url_.segments == 0 && is_drive_letter(buffer))
                            buffer[1] = ':';
                        url_.append_segment(buffer);
                    }
                    buffer.clear();
                    start_query_or_fragment(c);
                } else {
                    append_encoded(buffer, c, PercentEncodeSet::path);
                }
                break;
            }

            case State::opaque_path:
                if (start_query_or_fragment(c)) break;
                if (c == ' ') {
                    // A space before '?' or '#' is encoded so that the path
                    // never ends in a bare space and the URL reads back the same.
                    const int next = at(p + 1);
                    url_.path += (next == '?' || next == '#') ? "%20" : " ";
                } else if (c != kEof) {
                    append_encoded(url_.path, c, PercentEncodeSet::c0_control);
                }
                break;

            case State::query:
                if (c == '#') {
                    url_.fragment = "";
                    state = State::fragment;
                } else if (c != kEof) {
                    append_encoded(
                        *url_.query, c,
                        url_.special ? PercentEncodeSet::special_query : PercentEncodeSet::query);
                }
                break;

            case State::fragment:
                if (c != kEof) append_encoded(*url_.fragment, c, PercentEncodeSet::fragment);
                break;
        }
        if (p >= n) break;
    }
    return true;
}

// Writes the parts in order and takes each offset just as its part begins or ends, so the order of
// these lines is what makes the offsets right. Delimiters such as ':' and '@' lie outside the
// ranges.
Expected<Url> UrlParser::build(const Record& r) {
    Url url;
    std::string& href = url.href_;
    const auto mark = [&href] { return static_cast<std::uint32_t>(href.size()); };
    // Offsets are 32-bit; a longer URL is refused rather than cut.
    const std::size_t size = r.scheme.size() + r.username.size() + r.password.size() +
                             r.host.size() + r.path.size() + (r.query ? r.query->size() : 0) +
                             (r.fragment ? r.fragment->size() : 0) + 16;
    // The 16 covers the delimiters and the port, which take at most 13 bytes: ':', '//', ':', '@',
    // ':' with five digits, '?' and '#'.
    if (size >= std::numeric_limits<std::uint32_t>::max()) return Unexpected{"URL too long"};
    href.reserve(size);
    href += r.scheme;
    url.scheme_end_ = mark();
    href += ':';
    url.username_begin_ = url.username_end_ = url.password_begin_ = url.password_end_ = mark();
    url.host_begin_ = url.host_end_ = mark();
    if (r.host_kind != Url::HostKind::none) {
        href += "//";
        url.username_begin_ = mark();
        href += r.username;
        url.username_end_ = url.password_begin_ = url.password_end_ = mark();
        if (!r.password.empty()) {
            href += ':';
            url.password_begin_ = mark();
            href += r.password;
            url.password_end_ = mark();
        }
        if (!r.username.empty() || !r.password.empty()) href += '@';
        url.host_begin_ = mark();
        href += r.host;
        url.host_end_ = mark();
        if (r.port) {
            href += ':';
            href += std::to_string(*r.port);
        }
    } else if (!r.opaque_path && r.path.starts_with("//")) {
        // Without the "/." the path's empty first segment would read back as an authority.
        href += "/.";
    }
    url.path_begin_ = mark();
    href += r.path;
    url.path_end_ = mark();
    if (r.query) {
        href += '?';
        url.query_begin_ = mark();
        href += *r.query;
    }
    if (r.fragment) {
        href += '#';
        url.fragment_begin_ = mark();
        href += *r.fragment;
    }
    url.host_kind_ = r.host_kind;
    url.port_ = r.port;
    url.opaque_path_ = r.opaque_path;
    return url;
}

// ---------------------------------------------------------------------------
// Url

Expected<Url> Url::parse(std::string_view input) {
    return UrlParser::parse(input, nullptr);
}

Expected<Url> Url::parse(std::string_view input, const Url& base) {
    return UrlParser::parse(input, &base);
}

std::string_view Url::scheme() const noexcept {
    return std::string_view(href_).substr(0, scheme_end_);
}

std::string_view Url::username() const noexcept {
    return std::string_view(href_).substr(username_begin_, username_end_ - username_begin_);
}

std::string_view Url::password() const noexcept {
    return std::string_view(href_).substr(password_begin_, password_end_ - password_begin_);
}

std::optional<std::string_view> Url::host() const noexcept {
    if (host_kind_ == HostKind::none) return std::nullopt;
    return std::string_view(href_).substr(host_begin_, host_end_ - host_begin_);
}

std::optional<std::string_view> Url::domain() const noexcept {
    if (host_kind_ != HostKind::domain && host_kind_ != HostKind::opaque) return std::nullopt;
    return host();
}

// The parser drops a default port, so an unset one is looked up again by scheme; schemes without a
// known port still give nothing.
std::optional<std::uint16_t> Url::port_or_known_default() const noexcept {
    return port_ ? port_ : default_port(scheme());
}

std::string_view Url::path() const noexcept {
    return std::string_view(href_).substr(path_begin_, path_end_ - path_begin_);
}

std::optional<std::string_view> Url::query() const noexcept {
    if (!query_begin_) return std::nullopt;
    // The fragment offset is one past its '#', so the query ends one byte earlier.
    const std::size_t end = fragment_begin_ ? *fragment_begin_ - 1 : href_.size();
    return std::string_view(href_).substr(*query_begin_, end - *query_begin_);
}

std::optional<std::string_view> Url::fragment() const noexcept {
    if (!fragment_begin_) return std::nullopt;
    return std::string_view(href_).substr(*fragment_begin_);
}

bool Url::is_special() const noexcept {
    return is_special_scheme(scheme());
}

// Apart from blob, only the five schemes tested below give scheme, host and port; the rest, file
// among them, give the text null. A default port is left out, so both spellings of an origin
// compare equal.
std::string Url::origin() const {
    const std::string_view s = scheme();
    if (s == "blob") {
        // A blob URL without a URL store entry takes the origin of the URL in its path.
        auto inner = Url::parse(path());
        // The check on the inner scheme also ends the recursion: a blob inside a blob gives null.
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https"))
            return inner->origin();
        return "null";
    }
    if (s == "ftp" || s == "http" || s == "https" || s == "ws" || s == "wss") {
        std::string out(s);
        out += "://";
        out += host().value_or("");
        if (port_) {
            out += ':';
            out += std::to_string(*port_);
        }
        return out;
    }
    return "null";
}

std::optional<std::uint16_t> Url::default_port(std::string_view scheme) noexcept {
    for (const SpecialScheme& s : kSpecialSchemes)
        if (s.name == scheme) return s.port;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Free helpers

std::string percent_encode(std::string_view text, PercentEncodeSet set) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) append_encoded(out, static_cast<unsigned char>(ch), set);
    return out;
}

std::string percent_decode_lossy(std::string_view text) {
    return utf8_lossy(percent_decode(text));
}

// Copies valid sequences as they are, so running it twice changes nothing more. E2 82 41 gives one
// U+FFFD and then A, because 41 cannot continue the sequence.
std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        int needed = 0;
        // Bounds for the next continuation byte, which some lead bytes narrow for the first one.
        // E0 and F0 raise the lower bound to rule out overlong forms, ED lowers the upper one to
        // rule out surrogates, and F4 does so to stay within U+10FFFF.
        unsigned char lower = 0x80, upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
            needed = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
            needed = 3;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        // Maximal subpart: a broken sequence becomes one U+FFFD, and the byte
        // that broke it is read again as the start of what follows.
        std::size_t j = i + 1;
        bool complete = true;
        for (int seen = 0; seen < needed; ++seen, ++j) {
            if (j >= bytes.size()) {
                complete = false;
                break;
            }
            const auto b = static_cast<unsigned char>(bytes[j]);
            if (b < lower || b > upper) {
                complete = false;
                break;
            }
            lower = 0x80;
            upper = 0xBF;
        }
        if (complete)
            out.append(bytes.substr(i, j - i));
        else
            out += kReplacement;
        i = j;
    }
    return out;
}

}  // namespace morvik
