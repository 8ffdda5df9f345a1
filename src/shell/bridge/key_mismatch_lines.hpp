#pragma once

#include <functional>
#include <string_view>

namespace morvik::shell {

// The writer of the call intake's wrong-key lines on standard error. A page
// can make such calls without end, so at most ten lines are written in a
// second; the lines left out are counted in one more line once that second is
// over. Call from the GUI thread.
std::function<void(std::string_view)> key_mismatch_writer();

}  // namespace morvik::shell
