/*
 * Answers addresses under the app's own origin from an AssetSet and gives HTML pages their content
 * security policy. serve_app_scheme() turns the address into an asset key, tries fallbacks, and
 * for HTML parses the configured policy, rewrites the page and sends the resulting policy as a
 * header. Page and policy have to change together: a nonce put into the page is also listed in the
 * policy of the same response, and both are made anew for each request.
 */
#include "bridge/app_scheme.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bridge/mime.hpp"
#include "common/os_random.hpp"
#include "common/page_names.hpp"

namespace morvik::bridge {
namespace {

constexpr std::string_view app_prefix = page_names::app_origin;

// A policy as directives in their written order, each with its sources.
using Policy = std::vector<std::pair<std::string, std::vector<std::string>>>;

bool is_policy_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Runs of spaces count as one separator, and blank text gives an empty list, which policy_from()
// uses to skip empty directives.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_policy_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_policy_space(text[i])) ++i;
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

// Brings both configured forms into one. The text "img-src a b; ; font-src c" gives img-src with a
// and b, then font-src with c; the blank part between the semicolons is dropped.
Policy policy_from(const context::Csp& csp) {
    Policy policy;
    if (const auto* directives = std::get_if<context::CspDirectives>(&csp)) {
        for (const auto& [name, sources] : *directives) policy.emplace_back(name, sources);
        return policy;
    }
    std::string_view text = std::get<std::string>(csp);
    while (!text.empty()) {
        const auto semicolon = text.find(';');
        auto parts = words(text.substr(0, semicolon));
        text.remove_prefix(semicolon == std::string_view::npos ? text.size() : semicolon + 1);
        if (parts.empty()) continue;
        std::string name = std::move(parts.front());
        parts.erase(parts.begin());
        policy.emplace_back(std::move(name), std::move(parts));
    }
    return policy;
}

std::string policy_text(const Policy& policy) {
    std::string out;
    for (const auto& [name, sources] : policy) {
        if (!out.empty()) out.append("; ");
        out.append(name);
        for (const auto& source : sources) out.append(" ").append(source);
    }
    return out;
}

// Finds the first directive of that name or appends an empty one. The reference points into the
// policy's vector, so adding another directive may invalidate it.
std::vector<std::string>& directive(Policy& policy, std::string_view name) {
    const auto found = std::find_if(policy.begin(), policy.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (found != policy.end()) return found->second;
    return policy.emplace_back(std::string(name), std::vector<std::string>{}).second;
}

std::uint64_t fresh_nonce() {
    std::array<std::byte, 8> bytes{};
    fill_os_random(bytes);
    std::uint64_t nonce = 0;
    std::memcpy(&nonce, bytes.data(), bytes.size());
    return nonce;
}

// Replaces each occurrence of `token` with its own fresh nonce.
std::vector<std::uint64_t> replace_with_nonces(std::string& page, std::string_view token) {
    std::vector<std::uint64_t> nonces;
    std::size_t at = page.find(token);
    while (at != std::string::npos) {
        const std::uint64_t nonce = nonces.emplace_back(fresh_nonce());
        const std::string text = std::to_string(nonce);
        page.replace(at, token.size(), text);
        // The search goes on behind the inserted digits, so replaced text is not scanned again.
        at = page.find(token, at + text.size());
    }
    return nonces;
}

// Hash sources stand in single quotes in a policy: sha256-abc becomes 'sha256-abc', and one
// already quoted is left alone.
std::string quoted_source(const std::string& hash) {
    if (hash.starts_with('\'')) return hash;
    return "'" + hash + "'";
}

// Ties a placeholder in the page to the directive that must name its nonces and to the AssetSet
// method that gives the hashes for it.
struct NonceKind {
    std::string_view token;
    std::string_view directive;
    std::vector<std::string> (context::AssetSet::*hashes)(std::string_view) const;
};

// Gives the page's inline scripts and styles nonces and lets the policy
// name them, with the asset's hashes.
std::string apply_nonces(std::string page, Policy& policy, const context::AssetSet& assets,
                         std::string_view key, const context::Config& config) {
    const std::array<NonceKind, 2> kinds{{
        {page_names::script_nonce_placeholder, "script-src", &context::AssetSet::script_hashes},
        {page_names::style_nonce_placeholder, "style-src", &context::AssetSet::style_hashes},
    }};
    for (const auto& kind : kinds) {
        // With modification disabled for a directive, its placeholders stay in the page and its
        // sources stay as configured.
        if (context::asset_csp_modification_disabled(
                config.app.dangerous_disable_asset_csp_modification, kind.directive)) {
            continue;
        }
        const auto nonces = replace_with_nonces(page, kind.token);
        const auto hashes = (assets.*kind.hashes)(key);
        // Leaves the policy alone when there is nothing to name. A script-src or style-src added
        // here would take the place of default-src for that kind of content.
        if (nonces.empty() && hashes.empty()) continue;
        auto& sources = directive(policy, kind.directive);
        // A directive just created is empty; without 'self' it would admit nothing but the listed
        // nonces and hashes, and the app's own script and style files would be blocked.
        if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) {
            sources.emplace_back("'self'");
        }
        for (const auto nonce : nonces) sources.push_back("'nonce-" + std::to_string(nonce) + "'");
        for (const auto& hash : hashes) sources.push_back(quoted_source(hash));
    }
    return page;
}

std::string not_found_line(std::string_view path, std::string_view fallback) {
    std::string line = "Asset `";
    line.append(path).append("` not found; fallback to ").append(fallback);
    return line;
}

// Reads the length from the lead byte, so it must be given the first byte of a valid character:
// 0x2F gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4.
std::size_t first_code_point_length(unsigned char lead) noexcept {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

}  // namespace

// Addresses without a host, and data addresses, get the text "null", as browsers write an opaque
// origin. A port is appended only when the address reports one.
std::string window_origin(const Url& first_address) {
    if (first_address.scheme() == "data") return "null";
    const auto host = first_address.host();
    if (!host || host->empty()) return "null";
    std::string origin(first_address.scheme());
    origin.append("://").append(*host);
    if (const auto port = first_address.port()) origin.append(":").append(std::to_string(*port));
    return origin;
}

// "/docs/" becomes "docs", "/a%20b" becomes "a b", and both "/" and an empty path become
// "index.html". The closing slash is removed before decoding, so an escaped one at the end is kept
// as part of the name.
std::string normalise_asset_path(std::string_view path) {
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = percent_decode_lossy(path);
    if (decoded.empty()) return "index.html";
    // The decoded text is valid UTF-8: drop its whole first character.
    decoded.erase(0, std::min(decoded.size(),
                              first_code_point_length(static_cast<unsigned char>(decoded[0]))));
    return decoded;
}

bool is_app_scheme_address(std::string_view uri) {
    const auto url = Url::parse(uri);
    // The host of a corva address is opaque: it keeps its letter case and its
    // escapes, so only the exact name is the server's own.
    return url && url->scheme() == page_names::app_scheme &&
           url->domain() == page_names::app_host && !url->port() && url->username().empty() &&
           url->password().empty();
}

SchemeResponse serve_app_scheme(std::string_view uri, const context::AssetSet& assets,
                                std::string_view window_origin, const context::Config& config,
                                const DiagnosticLog& log) {
    // Cut before decoding, so an escaped %3F in a name is not taken for the start of a query.
    uri = uri.substr(0, uri.find_first_of("?#"));
    // An address without the app's prefix gets an empty path and is therefore answered with
    // index.html.
    const std::string_view path = uri.starts_with(app_prefix) ? uri.substr(app_prefix.size()) : "";

    SchemeResponse response;
    if (config.app.headers) {
        for (const auto& [name, value] : *config.app.headers) response.headers.add(name, value);
    }
    // Added before the lookup, so the 500 answer carries it as well.
    response.headers.add("Access-Control-Allow-Origin", std::string(window_origin));

    const std::string normalised = normalise_asset_path(path);
    // For "/about" the keys are about, about.html, about/index.html and index.html, in that order.
    // An unknown path thus gets the start page, and the lookup fails only when index.html is
    // missing too.
    const std::array<std::string, 4> keys{normalised, normalised + ".html",
                                          normalised + "/index.html", "index.html"};
    std::optional<context::Asset> asset;
    std::string_view key;
    for (std::size_t i = 0; i < keys.size() && !asset; ++i) {
        if (i > 0) log(not_found_line(normalised, keys[i]));
        asset = assets.get(keys[i]);
        // After a hit this is the key that was found, not the one asked for; the policy, hashes
        // and MIME type below depend on it. It views a string in keys, which must outlive it.
        key = keys[i];
    }
    if (!asset) {
        const std::string message = "asset not found: " + normalised;
        log(message);
        response.status = 500;
        response.headers.add("Content-Type", "text/plain");
        response.body = message;
        return response;
    }

    Bytes body(reinterpret_cast<const char*>(asset->bytes.data()), asset->bytes.size());
    std::optional<std::string> policy_header;
    if (key.ends_with(".html") && config.app.csp) {
        Policy policy = policy_from(*config.app.csp);
        body = apply_nonces(utf8_lossy(body), policy, assets, key, config);
        // Written out only after apply_nonces() has added its sources; made earlier, the header
        // would lack the page's nonces.
        policy_header = policy_text(policy);
    }
    // Taken after the page was rewritten, since the assignment above may have moved the body's
    // storage, and used before the body is moved into the response.
    const auto* data = reinterpret_cast<const std::uint8_t*>(body.data());
    response.status = 200;
    response.headers.add("Content-Type",
                         asset_mime_type(key, std::span<const std::uint8_t>(data, body.size())));
    if (policy_header) response.headers.add("Content-Security-Policy", std::move(*policy_header));
    response.body = std::move(body);
    return response;
}

}  // namespace morvik::bridge
