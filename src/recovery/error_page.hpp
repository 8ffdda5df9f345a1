#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "recovery/load_failure.hpp"

namespace morvik::recovery {

// The words of one page: a heading, a sentence on what Morvik does, and its
// button's label.
struct PageText {
    std::string heading;
    std::string detail;
    std::string button;
};

// `host` is the host of the address that failed (for the proxy's page, the
// proxy's host and port), written into the words as it is; an empty one is
// named "this address".
PageText page_text(PageKind kind, std::string_view host);

// "Trying again in 5 s", or nothing when the page does not retry by itself.
std::string retry_status(std::optional<std::chrono::seconds> retry_in);
// "Trying again at 18:08:06", the time as the LC_TIME locale writes it.
std::string retry_at_text(std::time_t at);

// The page shown in place of the dashboard: one self-contained HTML document
// built into the program. Every value written into it is HTML-escaped text;
// the retry wait reaches its script as a data attribute, never as code. Its
// words, `lang` and `dir` are the user's language's; `now` gives the time of
// day it retries at.
std::string error_page_html(PageKind kind, std::string_view host,
                            std::optional<std::chrono::seconds> retry_in,
                            std::time_t now = std::time(nullptr));

// Text made safe for HTML element content and quoted attribute values.
std::string escape_html(std::string_view text);

}  // namespace morvik::recovery
