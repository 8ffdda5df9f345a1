#pragma once

#include <functional>
#include <optional>
#include <string>

namespace morvik::app {

// Called once after the configured windows exist. An error text stops the
// program ("Failed to setup app: " + text).
using SetupStep = std::function<std::optional<std::string>()>;

// The shell's application builder and its defaults.
struct Builder {
    // 20 characters of Z85 over 16 bytes from the operating system, fresh for
    // every process; every call from a page must present it.
    std::string invoke_key;
    SetupStep setup;

    static Builder with_defaults();
    Builder& set_setup(SetupStep step) {
        setup = std::move(step);
        return *this;
    }
};

std::string generate_invoke_key();

}  // namespace morvik::app
