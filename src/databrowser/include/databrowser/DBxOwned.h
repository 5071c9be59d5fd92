#pragma once
// The owning holder that the get operations of the reference-counted columns return: one word,
// releasing its reference exactly once, also when an exception passes.

#include "standin/icons.h"
#include "standin/toolkit/menus.h"

#include <utility>

namespace DBx {

inline void ReleaseReference(CFStringRef text) { CFRelease(text); }
inline void ReleaseReference(IconRef icon) { ReleaseIconRef(icon); }
inline void ReleaseReference(MenuRef menu) { ReleaseMenu(menu); }

template <typename T>
class Owned {
public:
    Owned() = default;
    // Takes over a reference the caller owned; null is held as null.
    explicit Owned(T reference) : mReference(reference) {}
    Owned(Owned&& other) noexcept : mReference(std::exchange(other.mReference, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other) {
            Reset();
            mReference = std::exchange(other.mReference, nullptr);
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { Reset(); }

    T Get() const { return mReference; }
    explicit operator bool() const { return mReference != nullptr; }
    // Hands the reference back to a caller who will release it.
    T Release() { return std::exchange(mReference, nullptr); }

private:
    void Reset()
    {
        if (T old = std::exchange(mReference, nullptr))
            ReleaseReference(old);
    }

    T mReference = nullptr;
};

}
