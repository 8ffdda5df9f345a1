#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/url.hpp"

namespace morvik::navigation {

// Morvik's own addresses: the pages the access policy treats as local
// (corva://localhost, addresses under the application URL, and the
// application's own schemes).
class LocalAddresses {
  public:
    LocalAddresses(Url app_url, std::vector<std::string> app_schemes);

    bool contains(const Url& address) const;

    // Whether `scheme` (lower case) is one of Morvik's own: the bridge's
    // schemes, whatever host an address of theirs names, and the
    // application's schemes.
    bool own_scheme(std::string_view scheme) const;

  private:
    Url app_url_;
    std::vector<std::string> app_schemes_;
};

// The scheme an address names, in lower case, read from its text as a URL
// parser reads it, whether or not the rest of it parses; empty when it names
// none (a relative address).
std::string scheme_of_text(std::string_view text);

}  // namespace morvik::navigation
