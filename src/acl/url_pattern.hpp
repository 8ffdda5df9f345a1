#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"
#include "common/url.hpp"

namespace morvik::acl {

namespace detail {

// One component's pattern compiled to a small automaton over bytes. It is run
// as a set of live states, never by backtracking, so a match costs at most the
// text's length times the program's length.
class PatternProgram {
  public:
    enum class Op : std::uint8_t { byte, any, any_but, fork, jump, accept };
    struct Step {
        Op op;
        char byte;        // byte, any_but
        std::uint32_t a;  // fork, jump
        std::uint32_t b;  // fork
    };

    bool matches(std::string_view text) const;

    std::vector<Step> steps;
};

}  // namespace detail

// A URL pattern in the URL Pattern standard's syntax, made from a constructor
// string such as "https://*.example.com/*", "http://localhost:*" or
// "https://example.com/app/:rest*". The string is split into the eight URL
// components; components after the last one given, and the user name and
// password when no "@" is given, match anything; a pattern with a host name
// and no port matches only the default port.
//
// Within a component: literal text (canonicalised as the URL parser would),
// `*` (any text, dots and slashes included), named groups `:name` (a run of
// anything but '.' in the host name, anything but '/' in a hierarchical path,
// anything elsewhere), the modifiers `?`, `+`, `*`, `{...}` groups and `\`
// escapes. Regular-expression groups `(...)` are refused, except `(.*)` and
// the spelled-out form of a named group's default.
class UrlPattern {
  public:
    static Expected<UrlPattern> parse(std::string_view constructor_string);

    bool matches(const Url& url) const;
    const std::string& source() const noexcept { return source_; }

  private:
    UrlPattern() = default;

    std::string source_;
    // protocol, username, password, hostname, port, pathname, search, hash
    std::array<detail::PatternProgram, 8> components_;
};

}  // namespace morvik::acl
