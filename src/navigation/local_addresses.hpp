#pragma once

#include <string>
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

  private:
    Url app_url_;
    std::vector<std::string> app_schemes_;
};

}  // namespace morvik::navigation
