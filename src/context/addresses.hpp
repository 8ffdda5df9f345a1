#pragma once

#include <string>

#include "common/expected.hpp"
#include "common/url.hpp"
#include "context/config.hpp"

namespace morvik::context {

// The application's own address: the frontend address when the frontend is
// configured as a URL, else corva://localhost.
Url application_url(const Config& config);

// The address a web view loads for its entry's `url`: external and
// custom-scheme addresses as they are, application paths under the own
// address ("index.html" is the own address itself). data: is refused.
Expected<std::string> page_address(const WindowUrl& url, const Url& own);

}  // namespace morvik::context
