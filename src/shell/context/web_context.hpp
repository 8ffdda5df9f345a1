#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/expected.hpp"
#include "context/config.hpp"
#include "shell/app/runtime.hpp"

namespace morvik::shell {

// The data folder of a web view: the entry's own, or the identifier's folder
// under the user's data folder, created with its parents and kept the user's
// alone. Unset when no home folder can be worked out; the OS error text when
// it cannot be created.
Expected<std::optional<std::filesystem::path>> prepare_data_folder(
    const context::WindowConfig& entry, const context::Config& config);

// The shared web context of a data folder from the store, made on first use,
// with `webview_label` added to its users and the bridge schemes registered
// once. All of it happens under the store's lock.
WebKitWebContext* shared_web_context(Runtime& runtime,
                                     const std::optional<std::filesystem::path>& folder,
                                     const std::string& webview_label, const std::string& origin);

}  // namespace morvik::shell
