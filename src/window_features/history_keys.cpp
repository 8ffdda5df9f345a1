/*
 * Alt must be the sole modifier: Alt+Shift+ArrowLeft gives Step::none before the key's name is
 * even compared.
 */
#include "window_features/history_keys.hpp"

namespace morvik::window_features {

Step history_step(const UnhandledKey& key) noexcept {
    if (!key.alt || key.ctrl || key.shift || key.meta || key.repeat) return Step::none;
    if (key.key == "ArrowLeft") return Step::back;
    if (key.key == "ArrowRight") return Step::forward;
    return Step::none;
}

}  // namespace morvik::window_features
