#include "navigation/navigation_policy.hpp"

#include <array>

namespace morvik::navigation {
namespace {

// What the rules look at, worked out once.
struct Facts {
    const NavigationRequest& request;
    bool to_local = false;       // the target is one of Morvik's own addresses
    bool to_own_scheme = false;  // the target is at one of Morvik's own schemes
    bool to_file = false;        // the target is a file of this computer
};

struct Rule {
    bool (*applies)(const Facts&);
    NavigationOutcome outcome;
};

bool leaves_a_page_that_is_not_local(const Facts& f) {
    using Document = MainFrame::Document;
    return f.request.from == Document::remote_page || f.request.from == Document::own_page;
}

// In order; the first that applies decides.
constexpr std::array rules{
    // A page that is not Morvik's own never takes the window, or a frame of
    // it, to Morvik's own schemes, by any way of leaving (a link, a form,
    // script, a refresh, a redirect, history) and at any host or spelling:
    // the scheme decides, not the host. Morvik's own pages count as remote
    // here too.
    Rule{[](const Facts& f) {
             return (f.to_local || f.to_own_scheme) && leaves_a_page_that_is_not_local(f);
         },
         NavigationOutcome::refuse},
    // Nor does a server: a redirect to them is refused while a load of any
    // other address is in flight, for the redirect may be its server's.
    Rule{[](const Facts& f) {
             return (f.to_local || f.to_own_scheme) && f.request.redirect &&
                    f.request.remote_load_in_flight;
         },
         NavigationOutcome::refuse},
    // Nor to the computer's own files, whoever asks. WebKit refuses a link
    // there itself; a server's redirect to one, with WebKitGTK 2.50, ends the
    // web process before this decision (or the web process's own request
    // handlers) hears of it, so this rule holds for what WebKit does ask, and
    // the recovery takes that end for a refused navigation, not a crash.
    Rule{[](const Facts& f) {
             return f.to_file && (leaves_a_page_that_is_not_local(f) || f.request.redirect);
         },
         NavigationOutcome::refuse},
};

}  // namespace

NavigationOutcome decide_navigation(const NavigationRequest& request, const LocalAddresses& local) {
    // The scheme as the parsed address has it or, should the address not
    // parse here, as its text names it: WebKit's parser may take what ours
    // does not.
    const std::string scheme = request.target ? std::string(request.target->scheme())
                                              : scheme_of_text(request.target_text);
    const Facts facts{
        .request = request,
        .to_local = request.target && local.contains(*request.target),
        .to_own_scheme = local.own_scheme(scheme),
        .to_file = scheme == "file",
    };
    for (const Rule& rule : rules) {
        if (rule.applies(facts)) return rule.outcome;
    }
    return NavigationOutcome::load;
}

}  // namespace morvik::navigation
