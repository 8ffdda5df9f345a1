#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace morvik {

// Error side of an Expected, spelled at the return site: `return Unexpected{"msg"}`.
template <class E>
struct Unexpected {
    E error;
};
template <class E>
Unexpected(E) -> Unexpected<E>;
Unexpected(const char*)->Unexpected<std::string>;

// A value or an error. A small stand-in for C++23's std::expected, which this
// toolchain only offers in C++23 mode.
template <class T, class E = std::string>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <class G>
    requires std::is_constructible_v<E, G> Expected(Unexpected<G> error)
        : state_(std::in_place_index<1>, E(std::move(error.error))) {}

    bool has_value() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & { return checked_value(); }
    const T& value() const& { return const_cast<Expected*>(this)->checked_value(); }
    T&& value() && { return std::move(checked_value()); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const& {
        assert(!has_value());
        return std::get<1>(state_);
    }
    E&& error() && {
        assert(!has_value());
        return std::move(std::get<1>(state_));
    }

  private:
    T& checked_value() {
        assert(has_value());
        return std::get<0>(state_);
    }
    std::variant<T, E> state_;
};

// What can fail with a reason but gives nothing when it works:
// `return {};` for success, `return Unexpected{"msg"}` for a failure.
template <class E>
class [[nodiscard]] Expected<void, E> {
  public:
    Expected() = default;
    template <class G>
    requires std::is_constructible_v<E, G> Expected(Unexpected<G> error)
        : error_(E(std::move(error.error))), failed_(true) {}

    bool has_value() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return has_value(); }

    const E& error() const& {
        assert(failed_);
        return error_;
    }
    E&& error() && {
        assert(failed_);
        return std::move(error_);
    }

  private:
    E error_{};
    bool failed_ = false;
};

}  // namespace morvik
