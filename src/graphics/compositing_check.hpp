#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "graphics/compositing.hpp"

namespace morvik::graphics {

// The compositing decision taken at start-up without holding up the main
// thread: from the cheap signals at once, or, when they leave the question
// open, from the renderer string that `probe` finds on a thread of its own.
class CompositingCheck {
  public:
    // Makes a GL context and reads its renderer string; nullopt when none
    // can be made.
    using Probe = std::function<std::optional<std::string>()>;
    using Late = std::function<void(Compositing)>;

    // The answer of a build made to run one mode on any machine.
    explicit CompositingCheck(Compositing fixed);
    CompositingCheck(GlSignals cheap, Probe probe);
    CompositingCheck(const CompositingCheck&) = delete;
    CompositingCheck& operator=(const CompositingCheck&) = delete;
    ~CompositingCheck();

    // The answer when it is known. While the probe still runs, `late` is kept
    // instead and called once with the answer, on the probe's thread.
    std::optional<Compositing> answer_or_later(Late late);

    // The answer, waiting for the probe. Not for the main thread.
    Compositing wait() const;

    // What the answer rests on; complete once it is known.
    GlSignals signals() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread probe_;
};

}  // namespace morvik::graphics
