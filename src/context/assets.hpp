#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::context {

// One packaged file. The bytes live in read-only program memory.
struct Asset {
    std::span<const std::uint8_t> bytes;
    // Content-security hashes ("sha256-...") of this page's inline scripts and styles.
    std::vector<std::string> script_hashes;
    std::vector<std::string> style_hashes;
};

// Read-only lookup from asset key (a relative path without a leading '/',
// such as "index.html" or "app/main.js") to the packaged file. This program
// packages nothing, so the set it runs with is empty.
class AssetSet {
  public:
    using Map = std::map<std::string, Asset, std::less<>>;

    AssetSet() = default;
    explicit AssetSet(Map assets, std::vector<std::string> global_script_hashes = {},
                      std::vector<std::string> global_style_hashes = {});

    std::optional<Asset> get(std::string_view key) const;
    bool contains(std::string_view key) const;
    // Every key, in byte order.
    std::vector<std::string_view> keys() const;

    // The hashes to add to a page's policy: the global ones, then the page's own.
    std::vector<std::string> script_hashes(std::string_view key) const;
    std::vector<std::string> style_hashes(std::string_view key) const;

    // Called once by the shell after the configured windows exist. Nothing to do.
    void setup() const noexcept {}

  private:
    Map assets_;
    std::vector<std::string> global_script_hashes_;
    std::vector<std::string> global_style_hashes_;
};

}  // namespace morvik::context
