/*
 * Reads semantic versions from text, writes them back and orders them. The parser moves one
 * position forward through the text; a step that fails stores its reason and returns false, and
 * run() wraps that reason in the final message. Ordering looks at the three numbers first, then at
 * the pre-release identifiers, and leaves the build part out.
 */
#include "context/semver.hpp"

#include <algorithm>
#include <limits>

namespace morvik::context {
namespace {

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) noexcept {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// True for empty text too, so the parser rejects an empty identifier before asking.
bool all_digits(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), is_digit);
}

// Serves one run: the position is never set back. It only views the text, but the version and the
// error message hold their own copies.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    Expected<SemVer> run() {
        SemVer version;
        // The chain stops at the first failing step, so the reason reported is that step's.
        if (!number("major", version.major) || !expect('.', "major") ||
            !number("minor", version.minor) || !expect('.', "minor") ||
            !number("patch", version.patch)) {
            return fail();
        }
        if (peek() == '-') {
            ++at_;
            if (!identifiers("pre-release", true, version.pre_release)) return fail();
        }
        if (peek() == '+') {
            ++at_;
            if (!identifiers("build", false, version.build)) return fail();
        }
        // Whatever the steps above did not consume is an error. In `1.2.3+7+8` the build part ends
        // at the second plus, so that character is reported as coming after the build part.
        if (at_ != text_.size()) {
            reason_ = "unexpected character " + shown(text_[at_]) + " after the " +
                      (version.build.empty()
                           ? version.pre_release.empty() ? "patch version" : "pre-release part"
                           : "build part");
            return fail();
        }
        return version;
    }

  private:
    // The '\0' returned at the end is no digit, identifier character or separator, so scanning
    // loops stop there without their own bounds check. A real NUL byte looks the same, which is
    // why error paths compare the position with the size instead.
    char peek() const noexcept { return at_ < text_.size() ? text_[at_] : '\0'; }

    static std::string shown(char c) {
        if (c >= 0x20 && c < 0x7f) return std::string("`") + c + '`';
        static constexpr char hex[] = "0123456789abcdef";
        // Without the unsigned cast a negative char would index outside the hex table.
        auto byte = static_cast<unsigned char>(c);
        return std::string("byte 0x") + hex[byte >> 4] + hex[byte & 0xf];
    }

    Unexpected<std::string> fail() const {
        std::string message = "invalid semantic version `";
        message += text_;
        message += "`: ";
        message += reason_;
        return Unexpected{std::move(message)};
    }

    // Writes `out` only on success. A lone `0` is accepted, `01` is not.
    bool number(const char* part, std::uint64_t& out) {
        std::size_t begin = at_;
        while (is_digit(peek())) ++at_;
        std::string_view digits = text_.substr(begin, at_ - begin);
        if (digits.empty()) {
            reason_ = std::string("expected the ") + part + " version number";
            reason_ += at_ < text_.size() ? ", found " + shown(text_[at_]) : ", found the end";
            return false;
        }
        if (digits.size() > 1 && digits[0] == '0') {
            reason_ = std::string("leading zero in the ") + part + " version";
            return false;
        }
        std::uint64_t value = 0;
        for (char c : digits) {
            auto digit = static_cast<std::uint64_t>(c - '0');
            // Checks before multiplying, so the value never wraps. With 1844674407370955161 read
            // so far, a next digit 5 gives exactly the 64-bit maximum and passes, while 6 lowers
            // the bound to 1844674407370955160 and is refused.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                reason_ = std::string(part) + " version too large";
                return false;
            }
            value = value * 10 + digit;
        }
        out = value;
        return true;
    }

    bool expect(char c, const char* after) {
        if (peek() == c) {
            ++at_;
            return true;
        }
        reason_ = std::string("expected `") + c + "` after the " + after + " version";
        if (at_ < text_.size()) reason_ += ", found " + shown(text_[at_]);
        return false;
    }

    // Dot-separated identifiers up to '+' or the end.
    bool identifiers(const char* part, bool numeric_rules, std::vector<std::string>& out) {
        while (true) {
            std::size_t begin = at_;
            while (is_identifier_char(peek())) ++at_;
            std::string_view identifier = text_.substr(begin, at_ - begin);
            if (identifier.empty()) {
                reason_ = std::string("empty ") + part + " identifier";
                if (at_ < text_.size() && text_[at_] != '.' && text_[at_] != '+') {
                    reason_ += " (found " + shown(text_[at_]) + ")";
                }
                return false;
            }
            // Only purely numeric identifiers are held to this: `01` fails, `0` and `01a` pass.
            // Build identifiers come with the rule switched off, so `+007` is kept as written.
            if (numeric_rules && identifier.size() > 1 && identifier[0] == '0' &&
                all_digits(identifier)) {
                reason_ = std::string("leading zero in a numeric ") + part + " identifier";
                return false;
            }
            out.emplace_back(identifier);
            // Another character ends the list here and is left for run() to judge. A dot demands
            // one more identifier, so `1.0.0-rc.` fails as empty.
            if (peek() != '.') return true;
            ++at_;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string reason_;
};

// Numeric identifiers rank below alphanumeric ones and compare as numbers;
// having no leading zeros, longer means larger.
std::weak_ordering compare_identifier(std::string_view a, std::string_view b) noexcept {
    bool a_numeric = all_digits(a);
    bool b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        // Comparing length and then text ranks `9` below `10` without converting, so numbers
        // beyond 64 bits order correctly too.
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric) {
        return a_numeric ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return a.compare(b) <=> 0;
}

void append_joined(std::string& out, const std::vector<std::string>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '.';
        out += parts[i];
    }
}

}  // namespace

// For a parsed version this gives back the very text it was read from, since leading zeros in the
// numbers are refused.
std::string SemVer::to_string() const {
    std::string out =
        std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
    if (!pre_release.empty()) {
        out += '-';
        append_joined(out, pre_release);
    }
    if (!build.empty()) {
        out += '+';
        append_joined(out, build);
    }
    return out;
}

// The ordering is weak because versions that differ only in build, such as `1.0.0+a` and
// `1.0.0+b`, come out equivalent.
std::weak_ordering operator<=>(const SemVer& a, const SemVer& b) noexcept {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    // A release ranks above its own pre-releases: `1.0.0-rc.1` is less than `1.0.0`.
    if (a.pre_release.empty() != b.pre_release.empty()) {
        return a.pre_release.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
    }
    std::size_t common = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (auto c = compare_identifier(a.pre_release[i], b.pre_release[i]); c != 0) return c;
    }
    // With all shared identifiers equal, the longer list ranks higher: `1.0.0-alpha` is less than
    // `1.0.0-alpha.1`.
    return a.pre_release.size() <=> b.pre_release.size();
}

Expected<SemVer> parse_semver(std::string_view text) {
    return Parser(text).run();
}

}  // namespace morvik::context
