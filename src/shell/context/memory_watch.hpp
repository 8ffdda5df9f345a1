#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "context/memory_ceiling.hpp"

namespace morvik::shell {

// Looks at the memory of this program's web processes, more often the
// nearer one is to `ceiling`, and calls `reached` once for each that reaches
// it (WebKit's own check comes seconds later). The looks end with `view`.
void watch_web_process_memory(WebKitWebView* view, const context::MemoryCeiling& ceiling,
                              std::function<void()> reached);

}  // namespace morvik::shell
