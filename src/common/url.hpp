#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace morvik {

// An absolute URL parsed by the URL Standard's basic parser (WHATWG). Only what
// this program needs: parsing with or without a base, the serialised parts and
// the origin. Hosts are ASCII after parsing (IDNA's ToASCII via Punycode).
class Url {
  public:
    enum class HostKind { none, domain, ipv4, ipv6, opaque, empty };

    // Failure messages are the URL Standard's names for the validation error
    // that stopped the parse, in words: "relative URL without a base",
    // "invalid port number", "empty host", "invalid IPv4 address", ...
    static Expected<Url> parse(std::string_view input);
    static Expected<Url> parse(std::string_view input, const Url& base);

    // The serialisation ("href"): scheme ":" ["//" host [":" port]] path ["?" query] ["#"
    // fragment].
    const std::string& href() const noexcept { return href_; }
    // Lower case, without the trailing ':'.
    std::string_view scheme() const noexcept;
    std::string_view username() const noexcept;
    std::string_view password() const noexcept;
    HostKind host_kind() const noexcept { return host_kind_; }
    // The serialised host (IPv6 in brackets); nullopt when the URL has none.
    std::optional<std::string_view> host() const noexcept;
    // The host when it is a name rather than an address: a domain, or the opaque
    // host of a non-special URL (so "localhost" for corva://localhost). Nullopt
    // for IP addresses, empty hosts and URLs without a host.
    std::optional<std::string_view> domain() const noexcept;
    // The port when one is given and it is not the scheme's default.
    std::optional<std::uint16_t> port() const noexcept { return port_; }
    std::optional<std::uint16_t> port_or_known_default() const noexcept;
    // The serialised path ("/a/b", or an opaque path's text).
    std::string_view path() const noexcept;
    // Without the leading '?' / '#'; nullopt when absent (not when empty).
    std::optional<std::string_view> query() const noexcept;
    std::optional<std::string_view> fragment() const noexcept;
    // A URL with an opaque path (mailto:x, data:...) cannot be a base.
    bool cannot_be_a_base() const noexcept { return opaque_path_; }
    bool is_special() const noexcept;
    // The ASCII serialisation of the origin: "scheme://host[:port]" for http(s),
    // ws(s) and ftp; "null" for opaque origins (every other scheme), as the
    // URL Standard gives it.
    std::string origin() const;

    friend bool operator==(const Url& a, const Url& b) noexcept { return a.href_ == b.href_; }

    // Default scheme port for special schemes, else nullopt.
    static std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept;

  private:
    Url() = default;
    friend class UrlParser;

    std::string href_;
    // Offsets into href_ of each component; see url.cpp for their layout.
    std::uint32_t scheme_end_ = 0;  // index of ':'
    std::uint32_t username_begin_ = 0, username_end_ = 0;
    std::uint32_t password_begin_ = 0, password_end_ = 0;
    std::uint32_t host_begin_ = 0, host_end_ = 0;
    std::uint32_t path_begin_ = 0, path_end_ = 0;
    std::optional<std::uint32_t> query_begin_;     // index after '?'
    std::optional<std::uint32_t> fragment_begin_;  // index after '#'
    HostKind host_kind_ = HostKind::none;
    std::optional<std::uint16_t> port_;
    bool opaque_path_ = false;
};

// The URL Standard's percent-encode sets. Every set holds the C0 controls and
// every byte above 0x7E, so UTF-8 text is encoded byte by byte.
enum class PercentEncodeSet { c0_control, fragment, query, special_query, path, userinfo };

// Writes each byte of `text` that is in `set` as "%XX" (upper-case hex).
std::string percent_encode(std::string_view text, PercentEncodeSet set);

// Percent-decodes `text` (a '%' not followed by two hex digits stays as it is)
// and reads the bytes as UTF-8, each invalid sequence becoming U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// Replaces each invalid UTF-8 sequence of `bytes` with U+FFFD (maximal subpart
// rule, as WHATWG's "UTF-8 decode without BOM").
std::string utf8_lossy(std::string_view bytes);

}  // namespace morvik
