#pragma once

#include <optional>
#include <string>

#include "common/url.hpp"
#include "navigation/local_addresses.hpp"
#include "navigation/main_frame.hpp"

namespace morvik::navigation {

// What becomes of a navigation of the web view.
enum class NavigationOutcome {
    load,    // WebKit goes on with it
    refuse,  // WebKit drops it: the page that asked stays as it is, and
             // nothing is shown, for it is no failure of the page's
};

// A navigation as the decision sees it.
struct NavigationRequest {
    // The main frame's committed document, which the navigation leaves.
    MainFrame::Document from = MainFrame::Document::none;
    // Where it goes, as WebKit gives it, and parsed; nullopt when that is not
    // an address that parses.
    std::string target_text;
    std::optional<Url> target;
    // A server's redirect of a load in flight.
    bool redirect = false;
    // A load of an address that is not Morvik's own is in flight, so a
    // redirect may come from it.
    bool remote_load_in_flight = false;
};

// The first rule of the table that applies decides; with none, the
// navigation loads.
NavigationOutcome decide_navigation(const NavigationRequest& request, const LocalAddresses& local);

}  // namespace morvik::navigation
