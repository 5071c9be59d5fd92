#pragma once
// The model's intrusive use count and the holder over it. Model objects are shared by the model,
// the configuration lists and the wheel, so none has a single owner; the last hold deletes.
// The count is a plain integer: model objects live on the main thread only.

#include <cstdint>
#include <type_traits>

namespace trl {

class retained {
public:
    virtual ~retained() = default;

    std::uint32_t use_count() const { return m_useCount; }

    void take_hold() const { ++m_useCount; }
    // Gives one hold up; the last one deletes the complete object through the virtual destructor.
    void give_up_hold() const
    {
        if (--m_useCount == 0)
            delete this;
    }

protected:
    retained() = default;
    // A copy is a new object: it starts without holds.
    retained(const retained&) {}
    retained& operator=(const retained&) { return *this; }

private:
    mutable std::uint32_t m_useCount = 0;
};

template <typename T>
class auto_retained {
public:
    auto_retained() = default;
    auto_retained(T* object) : m_object(object) { hold(m_object); }
    auto_retained(const auto_retained& other) : m_object(other.m_object) { hold(m_object); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    auto_retained(const auto_retained<U>& other) : m_object(other.get()) { hold(m_object); }
    ~auto_retained() { release(m_object); }

    auto_retained& operator=(const auto_retained& other)
    {
        reset(other.m_object);
        return *this;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    auto_retained& operator=(const auto_retained<U>& other)
    {
        reset(other.get());
        return *this;
    }

    // The old object is given up before the new one is held; the same object changes nothing.
    void reset(T* object = nullptr)
    {
        if (object == m_object)
            return;
        T* old = m_object;
        m_object = nullptr;
        release(old);
        m_object = object;
        hold(m_object);
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    static void hold(T* object)
    {
        if (object)
            static_cast<const retained*>(object)->take_hold();
    }
    static void release(T* object)
    {
        if (object)
            static_cast<const retained*>(object)->give_up_hold();
    }

    T* m_object = nullptr;
};

template <typename T, typename U>
bool operator==(const auto_retained<T>& a, const auto_retained<U>& b) { return a.get() == b.get(); }
template <typename T>
bool operator==(const auto_retained<T>& a, std::nullptr_t) { return a.get() == nullptr; }

}
