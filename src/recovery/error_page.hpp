#pragma once

#include <chrono>
#include <cstddef>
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

// What went wrong, as the error said it, for the page's "Technical details":
// the address that failed, the error's domain, code and message, and when.
struct TechnicalDetails {
    std::string address;
    std::string domain;
    int code = 0;
    std::string message;
    std::time_t when = 0;
};

// The longest address and message the details show; the rest is cut (the
// page and the network write them).
inline constexpr std::size_t details_length = 2048;

// The page shown in place of the dashboard: one self-contained HTML document
// built into the program. Every value written into it is HTML-escaped text;
// the retry wait reaches its script as a data attribute, never as code. Its
// words, `lang` and `dir` are the user's language's; `now` gives the time of
// day it retries at.
std::string error_page_html(PageKind kind, std::string_view host,
                            std::optional<std::chrono::seconds> retry_in,
                            std::time_t now = std::time(nullptr),
                            const std::optional<TechnicalDetails>& details = std::nullopt);

// What the window says once the dashboard's first crash was answered by
// loading it again.
std::string reloaded_after_crash_text();

// Text made safe for HTML element content and quoted attribute values.
std::string escape_html(std::string_view text);

}  // namespace morvik::recovery
