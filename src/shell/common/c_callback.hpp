#pragma once

#include <type_traits>

#include "common/panic.hpp"

namespace morvik::shell {

// `guarded<handler>` is `handler` behind the fatal-error guard, for passing
// to G_CALLBACK: no C++ exception ever unwinds into GTK or WebKit. A panic
// ends the process with status 101, as it would on any other main-thread path.
template <auto Handler>
struct Guarded;

template <class Result, class... Args, Result (*Handler)(Args...)>
struct Guarded<Handler> {
    static Result call(Args... args) noexcept {
        if constexpr (std::is_void_v<Result>) {
            exit_on_panic([&] { Handler(args...); });
        } else {
            Result result{};
            exit_on_panic([&] { result = Handler(args...); });
            return result;
        }
    }
};

template <auto Handler>
inline constexpr auto guarded = &Guarded<Handler>::call;

}  // namespace morvik::shell
