#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace morvik::shell {

// `due` run once after a wait, on the main loop, unless stopped or destroyed
// first. Starting again replaces what was waiting. Main thread only.
class Timeout {
  public:
    Timeout() = default;
    Timeout(const Timeout&) = delete;
    Timeout& operator=(const Timeout&) = delete;
    ~Timeout();

    void start(std::chrono::milliseconds wait, std::function<void()> due);
    // For waits counted in whole seconds: GLib may run it up to a second
    // late, together with other such timers, so that the process wakes less.
    void start_coarse(std::chrono::seconds wait, std::function<void()> due);
    void stop();

  private:
    static gboolean on_due(gpointer self);

    guint source_ = 0;
    std::function<void()> due_;
};

}  // namespace morvik::shell
