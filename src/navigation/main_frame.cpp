#include "navigation/main_frame.hpp"

#include <utility>

namespace morvik::navigation {

MainFrame::MainFrame(LocalAddresses local) : local_(std::move(local)) {}

void MainFrame::load_allowed(const std::optional<Url>& target) {
    if (target && local_.contains(*target)) {
        local_load_allowed_ = true;
    } else {
        remote_load_in_flight_ = true;
    }
}

void MainFrame::own_page_requested() {
    own_page_pending_ = true;
}

void MainFrame::committed(std::optional<Url> reported) {
    // Whatever commits next after Morvik asked for its page is taken for it:
    // should the page that was left have got another load in first, that
    // document is remote all the same.
    if (own_page_pending_) {
        document_ = Document::own_page;
    } else if (reported && local_load_allowed_ && local_.contains(*reported)) {
        document_ = Document::local_page;
    } else {
        document_ = Document::remote_page;
    }
    address_ = std::move(reported);
    own_page_pending_ = false;
    local_load_allowed_ = false;
    remote_load_in_flight_ = false;
}

void MainFrame::process_terminated() {
    // A page Morvik has asked for stays asked for: it may be the crash page.
    document_ = Document::none;
    address_.reset();
    local_load_allowed_ = false;
    remote_load_in_flight_ = false;
}

}  // namespace morvik::navigation
