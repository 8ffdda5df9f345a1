#pragma once

#include <optional>

#include "common/url.hpp"
#include "navigation/local_addresses.hpp"

namespace morvik::navigation {

// What Morvik records of a web view's main frame from the web view's own
// events: the document that has committed, and the loads let through since.
//
// The address the web view reports moves on as soon as a load starts or is
// redirected, while the document being left still runs and still calls; the
// record changes only when a new document has taken the old one's place. The
// calls of a page take their origin from it, and navigations are decided by
// the document they leave.
class MainFrame {
  public:
    enum class Document {
        none,         // nothing has committed yet, or the web process is gone
        local_page,   // a page at one of Morvik's own addresses
        remote_page,  // any other page
        own_page,     // a page Morvik shows itself: remote, whatever its base
    };

    explicit MainFrame(LocalAddresses local);

    // The navigation decision let a load go on to `target` (nullopt: an
    // address that does not parse).
    void load_allowed(const std::optional<Url>& target);
    // Morvik is about to show one of its own pages in place of the page.
    void own_page_requested();
    // A main-frame document committed; `reported` is the address the web
    // view gives at that moment (nullopt when it gives none that parses).
    void committed(std::optional<Url> reported);
    // The web process ended: no document runs until the next commit.
    void process_terminated();

    Document document() const noexcept { return document_; }
    // The committed document's address: the page URL its calls carry.
    const std::optional<Url>& address() const noexcept { return address_; }
    // Whether a load of an address that is not Morvik's own was let through
    // since the last commit, so that a server redirect may come from it.
    bool remote_load_in_flight() const noexcept { return remote_load_in_flight_; }
    const LocalAddresses& local_addresses() const noexcept { return local_; }

  private:
    LocalAddresses local_;
    Document document_ = Document::none;
    std::optional<Url> address_;
    // A document at one of Morvik's own addresses counts as local only when
    // a load of such an address was let through for it: the address the web
    // view reports at a commit can still be that of a load Morvik has just
    // asked for.
    bool local_load_allowed_ = false;
    bool remote_load_in_flight_ = false;
    bool own_page_pending_ = false;
};

}  // namespace morvik::navigation
