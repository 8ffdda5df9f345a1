#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace morvik::shell {

// The shell's event loop over the default GLib main context. Other threads
// post work to it; the main thread runs that work between GTK iterations.
class EventLoop {
  public:
    using Task = std::function<void()>;

    // Any thread. Wakes the loop; the task runs soon on the main thread.
    void post(Task task);

    // Any thread. On the main thread, inside the loop, the task runs at once;
    // from any other thread it is posted.
    void run_on_gui_thread(Task task);

    // Main thread only. Takes the default main context (status 1 without a
    // word when another thread owns it), runs `on_ready` on the first cycle,
    // then cycles until exit() is asked for, and ends the process with that
    // code. Never returns.
    [[noreturn]] void run(const Task& on_ready);

    // Main thread. The loop stops after the current cycle with `code`.
    void exit(int code) { exit_code_ = code; }

  private:
    void drain();

    std::mutex lock_;
    std::deque<Task> queue_;
    std::optional<int> exit_code_;
};

}  // namespace morvik::shell
