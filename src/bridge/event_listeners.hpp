#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::bridge {

// Page listeners of shell events ("corva://close-requested"), by event name
// and target label. Only the event family's listen command adds to it, and
// that command is refused to every page of this application, so in practice
// it stays empty; the shell still asks it before acting on a close request.
class EventListeners {
  public:
    struct Target {
        enum class Kind { window, webview_window } kind = Kind::window;
        std::string label;
    };

    void add(std::string event, Target target);
    // Whether a page listens for `event` on the window `window_label`, as a
    // window or as a web-view window of that label.
    bool listens(std::string_view event, std::string_view window_label) const;

  private:
    mutable std::mutex lock_;
    std::map<std::string, std::vector<Target>, std::less<>> listeners_;
};

}  // namespace morvik::bridge
