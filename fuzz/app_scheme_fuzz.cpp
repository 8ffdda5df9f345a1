// corva:// request URIs from arbitrary bytes, answered from the program's
// empty asset set and from a set that holds pages, with and without a content
// security policy. Every answer is a full response carrying the window origin.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/app_scheme.hpp"
#include "context/assets.hpp"
#include "context/config.hpp"

namespace {

using namespace morvik;

constexpr std::string_view origin = "https://dashboard.morvik.app";
constexpr std::uint8_t page[] = "<html><script nonce=\"__CORVA_SCRIPT_NONCE__\"></script></html>";
constexpr std::uint8_t style[] = "body{}";

// The page has a hash in its second field and the stylesheet in its third, so the set covers both
// places a hash can stand.
const context::AssetSet& packaged() {
    static const context::AssetSet assets(context::AssetSet::Map{
        {"index.html", context::Asset{page, {"sha256-a"}, {}}},
        {"app/main.css", context::Asset{style, {}, {"sha256-b"}}},
    });
    return assets;
}

// Differs from the plain configuration below only in its policy, built once and shared by all
// inputs.
const context::Config& with_policy() {
    static const context::Config config = [] {
        auto c = context::make_config("https://dashboard.morvik.app/");
        c.app.csp = context::CspDirectives{{"default-src", {"'self'"}}};
        return c;
    }();
    return config;
}

// A missing asset is answered with 500, not 404, so these two statuses are the whole permitted
// range, and both must name the window origin exactly.
void check(const bridge::SchemeResponse& response) {
    if (response.status != 200 && response.status != 500) __builtin_trap();
    const auto allowed = response.headers.get("Access-Control-Allow-Origin");
    if (!allowed || *allowed != origin) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const context::Config plain = context::make_config("https://dashboard.morvik.app/");
    const context::AssetSet empty;
    for (const std::string& uri : {text, "corva://localhost/" + text, "corva://localhost" + text}) {
        auto missed = bridge::serve_app_scheme(uri, empty, origin, plain);
        check(missed);
        // Nothing can be found in an empty set, so even a URI that does not parse must end in this
        // one error text.
        if (missed.status != 500 || !missed.body.starts_with("asset not found: ")) __builtin_trap();
        // Here the input may name a real asset, so either status is accepted.
        check(bridge::serve_app_scheme(uri, packaged(), origin, with_policy()));
    }
    (void)bridge::normalise_asset_path(text);
    return 0;
}
