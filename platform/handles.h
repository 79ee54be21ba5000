#pragma once
// Move-only ownership of a platform handle. Traits give the handle type, the
// value that means "none" and how to release one:
//
//   struct IconTraits {
//       using Handle = HICON;
//       static Handle None() { return nullptr; }
//       static void Close(Handle h) { DestroyIcon(h); }
//   };
//   using OwnedIcon = UniqueHandle<IconTraits>;
//
// Borrowed handles stay plain handles; only what must be released is wrapped.

#include <utility>

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept : handle(Traits::None()) {}
    explicit UniqueHandle(Handle h) noexcept : handle(h) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle(UniqueHandle&& other) noexcept : handle(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle Get() const noexcept { return handle; }
    explicit operator bool() const noexcept { return handle != Traits::None(); }

    // Gives up ownership without releasing.
    Handle Release() noexcept { return std::exchange(handle, Traits::None()); }

    void Reset(Handle h = Traits::None()) noexcept {
        Handle old = std::exchange(handle, h);
        if (old != Traits::None()) Traits::Close(old);
    }

private:
    Handle handle;
};
