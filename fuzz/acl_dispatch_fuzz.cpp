// The dispatch step on arbitrary keys and window labels. Input: one byte whose
// low bit picks a local origin, the window label, a NUL byte, then the key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "acl/catalogue.hpp"
#include "acl/dispatch.hpp"

namespace {

using namespace morvik;
using namespace morvik::acl;

const SharedAuthority& authority() {
    static const SharedAuthority shared = [] {
        Catalogue catalogue = build_catalogue();
        // The table is derived from the catalogue before the next line moves both into the
        // authority; moving first would leave it built from a moved-from catalogue.
        GrantTable table = build_grant_table(catalogue);
        return SharedAuthority(Authority(std::move(catalogue), std::move(table)));
    }();
    return shared;
}

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool local = (data[0] & 1u) != 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto nul = input.find('\0');
    // Without a NUL the label is empty and all the remaining bytes are the key. Bytes 01, "main",
    // 00, "x" give a local call from window main with key x.
    const std::string window(nul == std::string_view::npos ? std::string_view{}
                                                           : input.substr(0, nul));
    const std::string_view key = nul == std::string_view::npos ? input : input.substr(nul + 1);

    static const CallOrigin remote = RemoteOrigin{*Url::parse("https://dashboard.morvik.app/")};
    // A second table from the same builders, since the first was moved into the authority. The
    // expected grant is looked up here, apart from dispatch's own answer.
    static const GrantTable table = build_grant_table(build_catalogue());
    const CallOrigin origin = local ? CallOrigin{LocalOrigin{}} : remote;
    const auto label = [&window] { return window; };
    const Dispatch outcome = dispatch(authority(), key, label, window, origin);

    const auto split = split_plugin_key(key);
    // A key that splits needs a grant, except the channel fetch key: that one may reach its family
    // ungranted, and must then carry an empty grant list.
    const bool checked = split.has_value() && key != channel_fetch_key;
    const bool granted = local && window == "main" && table.allowed.contains(key);
    if (const auto* refuse = std::get_if<Refuse>(&outcome)) {
        require(checked && !granted);
        require(refuse->message == not_allowed_message(key));
    } else if (const auto* family = std::get_if<ToFamily>(&outcome)) {
        require(split.has_value() && split->family == family->family &&
                split->command == family->command);
        require(!checked || granted);
        require(family->grants.size() == (granted ? 1u : 0u));
    } else {
        // Refusal and family are ruled out by now, so the key must be one that does not split,
        // handed on whole and without grants.
        const auto& app = std::get<ToAppHandler>(outcome);
        require(!split.has_value() && app.key == key && app.grants.empty());
    }
    return 0;
}
