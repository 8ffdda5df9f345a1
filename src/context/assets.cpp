/*
 * Looks up packaged files by exact key and merges content-security hashes for a page. The map and
 * the global hash lists are set at construction, and the lookups here only read them.
 */
#include "context/assets.hpp"

#include <utility>

namespace morvik::context {

AssetSet::AssetSet(Map assets, std::vector<std::string> global_script_hashes,
                   std::vector<std::string> global_style_hashes)
    : assets_(std::move(assets)),
      global_script_hashes_(std::move(global_script_hashes)),
      global_style_hashes_(std::move(global_style_hashes)) {}

// Copies the entry, including its hash lists, but the file's bytes are still only viewed through
// the span.
std::optional<Asset> AssetSet::get(std::string_view key) const {
    auto found = assets_.find(key);
    if (found == assets_.end()) return std::nullopt;
    return found->second;
}

bool AssetSet::contains(std::string_view key) const {
    return assets_.find(key) != assets_.end();
}

// The views point into the map's own keys, so they must not outlive this set.
std::vector<std::string_view> AssetSet::keys() const {
    std::vector<std::string_view> out;
    out.reserve(assets_.size());
    for (const auto& [key, asset] : assets_) out.emplace_back(key);
    return out;
}

namespace {

// Duplicates are kept. With global {A} and own {B} the result is {A, B}; a null `own`, passed for
// an unknown key, leaves just {A}.
std::vector<std::string> joined(const std::vector<std::string>& global,
                                const std::vector<std::string>* own) {
    std::vector<std::string> out = global;
    if (own != nullptr) out.insert(out.end(), own->begin(), own->end());
    return out;
}

}  // namespace

std::vector<std::string> AssetSet::script_hashes(std::string_view key) const {
    auto found = assets_.find(key);
    return joined(global_script_hashes_,
                  found == assets_.end() ? nullptr : &found->second.script_hashes);
}

std::vector<std::string> AssetSet::style_hashes(std::string_view key) const {
    auto found = assets_.find(key);
    return joined(global_style_hashes_,
                  found == assets_.end() ? nullptr : &found->second.style_hashes);
}

}  // namespace morvik::context
