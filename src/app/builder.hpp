#pragma once

#include <functional>
#include <string>

#include "common/expected.hpp"

namespace morvik::app {

// Called once after the configured windows exist. A failure stops the
// program ("Failed to setup app: " + its reason).
using SetupStep = std::function<Expected<void>()>;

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
