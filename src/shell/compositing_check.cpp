/*
 * Settles the compositing answer from cheap signals or, failing that, from a renderer probe on its
 * own thread. The object and the probe thread share one State, whose lock guards the signals, the
 * answer and the waiting callbacks. Callers take the answer at once, leave a callback, or block in
 * wait.
 */
#include "shell/compositing_check.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "common/panic.hpp"
#include "shell/gl_signals.hpp"

namespace morvik::shell {

struct CompositingCheck::State {
    mutable std::mutex lock;
    mutable std::condition_variable answered;
    graphics::GlSignals signals;
    std::optional<graphics::Compositing> answer;
    std::vector<Late> waiting;
};

CompositingCheck::CompositingCheck(std::optional<graphics::Compositing> fixed)
    : CompositingCheck(fixed ? graphics::GlSignals{} : cheap_gl_signals()) {
    if (fixed) state_->answer = fixed;
}

CompositingCheck::CompositingCheck(graphics::GlSignals cheap) : state_(std::make_shared<State>()) {
    state_->signals = std::move(cheap);
    if (!graphics::needs_renderer(state_->signals)) {
        state_->answer = graphics::choose_compositing(state_->signals);
        return;
    }
    // The thread holds its own reference to State and never touches the CompositingCheck object.
    // The slow probe runs before the lock is taken, so callers are not held up by it.
    probe_ = std::thread([state = state_] {
        exit_on_panic([&] {
            set_thread_display_name("gl probe");
            auto renderer = probe_gl_renderer();
            std::vector<Late> waiting;
            graphics::Compositing answer{};
            {
                std::lock_guard guard(state->lock);
                state->signals.renderer = std::move(renderer);
                answer = graphics::choose_compositing(state->signals);
                state->answer = answer;
                // Swapped out under the lock that publishes the answer, so a callback is either in
                // this batch or its caller already sees the answer. Running the batch unlocked
                // lets a callback call back into this class without deadlock.
                waiting.swap(state->waiting);
            }
            state->answered.notify_all();
            for (auto& late : waiting) late(answer);
        });
    });
}

CompositingCheck::~CompositingCheck() {
    // No thread was started when the cheap signals were enough.
    if (probe_.joinable()) probe_.join();
}

std::optional<graphics::Compositing> CompositingCheck::answer_or_later(Late late) {
    std::lock_guard guard(state_->lock);
    if (!state_->answer) state_->waiting.push_back(std::move(late));
    return state_->answer;
}

graphics::Compositing CompositingCheck::wait() const {
    std::unique_lock guard(state_->lock);
    // The predicate covers an answer set before the wait began, as well as spurious wake-ups.
    state_->answered.wait(guard, [&] { return state_->answer.has_value(); });
    return *state_->answer;
}

graphics::GlSignals CompositingCheck::signals() const {
    std::lock_guard guard(state_->lock);
    return state_->signals;
}

}  // namespace morvik::shell
