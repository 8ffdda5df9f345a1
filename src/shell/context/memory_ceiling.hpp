#pragma once

#include <webkit2/webkit2.h>

#include "context/app_context.hpp"
#include "context/memory_ceiling.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {

// The ceiling of this program's web processes: the one fixed at build time,
// or the one for this machine's memory.
context::MemoryCeiling web_process_memory_ceiling(const context::AppContext& app);

// Network processes started from now on run under `ceiling` too: a page's
// Blobs and its open loads are kept there, out of the web process's count.
// WebKit reads it as a data manager starts its network process, so it is set
// before any data manager is made.
void limit_network_processes(const context::MemoryCeiling& ceiling);

// A web context whose web processes run under `ceiling`; WebKit takes the
// settings only when the context is made. With `data` null, WebKit's default
// data manager and folders.
GObjectPtr<WebKitWebContext> new_web_context_under(const context::MemoryCeiling& ceiling,
                                                   WebKitWebsiteDataManager* data);

// The same for an incognito web view: nothing it stores outlives it.
GObjectPtr<WebKitWebContext> new_ephemeral_web_context_under(const context::MemoryCeiling& ceiling);

}  // namespace morvik::shell
