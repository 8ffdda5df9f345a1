#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "graphics/compositing.hpp"

namespace morvik::shell {

// Whether web views composite through GL on this machine, worked out at
// start-up without holding up the main thread: the cheap signals are read at
// construction, and only when they leave the question open is a GL context
// made, on a thread of its own, for its renderer string.
class CompositingCheck {
  public:
    // `fixed` is the answer of a build made to run one mode on any machine.
    explicit CompositingCheck(std::optional<graphics::Compositing> fixed = std::nullopt);
    // From cheap signals gathered elsewhere (the benchmark's, to time the
    // probe's path on a machine that would not take it).
    explicit CompositingCheck(graphics::GlSignals cheap);
    CompositingCheck(const CompositingCheck&) = delete;
    CompositingCheck& operator=(const CompositingCheck&) = delete;
    ~CompositingCheck();

    using Late = std::function<void(graphics::Compositing)>;

    // The answer when it is known. While the probe still runs, `late` is kept
    // instead and called once with the answer, on the probe's thread.
    std::optional<graphics::Compositing> answer_or_later(Late late);

    // The answer, waiting for the probe. Not for the main thread.
    graphics::Compositing wait() const;

    // What the answer rests on, for reports; complete once it is known.
    graphics::GlSignals signals() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread probe_;
};

}  // namespace morvik::shell
