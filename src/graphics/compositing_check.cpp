/*
 * Settles the compositing answer once and hands it to callers on other threads. A constructor
 * either sets the answer itself or starts a thread that runs the probe, stores the result under
 * the lock, wakes the waiters and then calls the kept callbacks.
 */
#include "graphics/compositing_check.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "common/panic.hpp"

namespace morvik::graphics {

// Shared with the probe's thread; `lock` guards the other data. An empty answer means the probe
// has not finished.
struct CompositingCheck::State {
    mutable std::mutex lock;
    mutable std::condition_variable answered;
    GlSignals signals;
    std::optional<Compositing> answer;
    std::vector<Late> waiting;
};

CompositingCheck::CompositingCheck(Compositing fixed) : state_(std::make_shared<State>()) {
    state_->answer = fixed;
}

CompositingCheck::CompositingCheck(GlSignals cheap, Probe probe)
    : state_(std::make_shared<State>()) {
    state_->signals = std::move(cheap);
    if (!needs_renderer(state_->signals)) {
        state_->answer = choose_compositing(state_->signals);
        return;
    }
    probe_ = std::thread([state = state_, probe = std::move(probe)] {
        exit_on_panic([&] {
            set_thread_display_name("gl probe");
            auto renderer = probe();
            std::vector<Late> waiting;
            Compositing answer{};
            {
                std::lock_guard guard(state->lock);
                state->signals.renderer = std::move(renderer);
                answer = choose_compositing(state->signals);
                state->answer = answer;
                // Taken under the same lock that sets the answer, so no callback can be added
                // after the list is emptied.
                waiting.swap(state->waiting);
            }
            state->answered.notify_all();
            // Called without the lock, so that a callback can use this object's methods without
            // deadlock.
            for (auto& late : waiting) late(answer);
        });
    });
}

CompositingCheck::~CompositingCheck() {
    // Waits for the probe and its callbacks; a callback must not destroy this object, or the
    // thread would join itself.
    if (probe_.joinable()) probe_.join();
}

std::optional<Compositing> CompositingCheck::answer_or_later(Late late) {
    std::lock_guard guard(state_->lock);
    if (!state_->answer) state_->waiting.push_back(std::move(late));
    return state_->answer;
}

Compositing CompositingCheck::wait() const {
    std::unique_lock guard(state_->lock);
    state_->answered.wait(guard, [&] { return state_->answer.has_value(); });
    return *state_->answer;
}

GlSignals CompositingCheck::signals() const {
    std::lock_guard guard(state_->lock);
    return state_->signals;
}

}  // namespace morvik::graphics
