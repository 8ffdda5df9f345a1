#pragma once

#include <glib-object.h>
#include <glib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace morvik::shell {

// Owning, move-only handle for one GObject reference. Takes ownership of what
// it is given; borrow with retain() to add a reference of its own.
template <class T>
class GObjectPtr {
  public:
    GObjectPtr() noexcept = default;
    explicit GObjectPtr(T* adopted) noexcept : object_(adopted) {}
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    ~GObjectPtr() { reset(); }

    // A new reference to an object owned elsewhere; sinks a floating one.
    static GObjectPtr retain(T* borrowed) noexcept {
        return GObjectPtr(borrowed ? static_cast<T*>(g_object_ref_sink(borrowed)) : nullptr);
    }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    T* release() noexcept { return std::exchange(object_, nullptr); }
    void reset(T* adopted = nullptr) noexcept {
        if (auto* old = std::exchange(object_, adopted)) g_object_unref(old);
    }

  private:
    T* object_ = nullptr;
};

struct GFreeDeleter {
    void operator()(void* p) const noexcept { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError* e) const noexcept { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GBytesDeleter {
    void operator()(GBytes* b) const noexcept { g_bytes_unref(b); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

// Per-object state: at most one T on each object, in a slot of T's own.
// The slot's quark is named by the address of a tag of T's, so that two types
// never share a slot, whatever their names (two files may each have a
// `State` of their own).
template <class T>
GQuark state_quark() {
    static constexpr char tag = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(&tag);
    return g_quark_from_string(("morvik-state-" + std::to_string(address)).c_str());
}

// Hands `state` to `object` (replacing an earlier T of its): GLib frees it
// when the object is finalised, after the object's signal handlers are gone,
// so a handler of the object may use the returned pointer for its life.
template <class T>
T* attach_to(gpointer object, std::unique_ptr<T> state) {
    T* raw = state.get();
    g_object_set_qdata_full(G_OBJECT(object), state_quark<T>(), state.release(),
                            [](gpointer p) { std::unique_ptr<T> owned(static_cast<T*>(p)); });
    return raw;
}

// The T attached to `object`, or null when it has none (or for no object).
template <class T>
T* state_of(gpointer object) noexcept {
    return object ? static_cast<T*>(g_object_get_qdata(G_OBJECT(object), state_quark<T>()))
                  : nullptr;
}

}  // namespace morvik::shell
