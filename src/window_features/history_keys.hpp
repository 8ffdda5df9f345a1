#pragma once

#include <string_view>

namespace morvik::window_features {

// A key press that the page left alone (no handler of its called
// preventDefault), as the web view's isolated listener reports it: the key's
// DOM name and the modifiers held.
struct UnhandledKey {
    std::string_view key;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool meta = false;
    // Held down and repeating.
    bool repeat = false;
};

enum class Step { none, back, forward };

// Alt+Left goes back and Alt+Right forward, once per press; with any other
// modifier, or another key, nothing happens.
Step history_step(const UnhandledKey& key) noexcept;

}  // namespace morvik::window_features
