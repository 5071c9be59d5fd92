#pragma once
// The class library's intrusive reference count and the holder that takes and gives up holds
// through whatever count an object already has: PPx::Retained's, or the model's use count
// (take_hold / give_up_hold) for list rows.

#include <cstdint>
#include <utility>

namespace PPx {

class Retained {
public:
    Retained() = default;
    Retained(const Retained&) = delete;
    Retained& operator=(const Retained&) = delete;

    void Retain() const { ++mRetainCount; }
    // The last release deletes the complete object.
    void Release() const
    {
        if (--mRetainCount == 0)
            delete this;
    }
    std::uint32_t GetRetainCount() const { return mRetainCount; }

protected:
    virtual ~Retained() = default;

private:
    mutable std::uint32_t mRetainCount = 0;
};

template<class T>
class AutoRetained {
public:
    AutoRetained() = default;
    explicit AutoRetained(T* object) : mObject(object) { Hold(mObject); }
    AutoRetained(const AutoRetained& other) : mObject(other.mObject) { Hold(mObject); }
    AutoRetained(AutoRetained&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) { }
    ~AutoRetained() { GiveUp(mObject); }
    AutoRetained& operator=(AutoRetained other) noexcept
    {
        std::swap(mObject, other.mObject);
        return *this;
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    static void Hold(T* object)
    {
        if (!object)
            return;
        if constexpr (requires { object->Retain(); })
            object->Retain();
        else
            object->take_hold();
    }
    static void GiveUp(T* object)
    {
        if (!object)
            return;
        if constexpr (requires { object->Release(); })
            object->Release();
        else
            object->give_up_hold();
    }

    T* mObject = nullptr;
};

}
