#pragma once

#include <glib.h>

#include "bridge/families.hpp"

namespace morvik::shell {

// Commands that run as tasks go to a bounded pool of GLib worker threads;
// their replies find their way back to the GUI thread through the carriers.
class ThreadPoolTaskRunner final : public bridge::TaskRunner {
  public:
    explicit ThreadPoolTaskRunner(int max_threads = 4);
    ~ThreadPoolTaskRunner() override;
    ThreadPoolTaskRunner(const ThreadPoolTaskRunner&) = delete;
    ThreadPoolTaskRunner& operator=(const ThreadPoolTaskRunner&) = delete;

    void spawn(std::function<void()> task) override;

  private:
    GThreadPool* pool_ = nullptr;
};

}  // namespace morvik::shell
