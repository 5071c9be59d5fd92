/*
 * Provides intrusive reference counting. ManagedObject carries an atomic count that starts at
 * zero; each RefPtr pointing at it adds one on construction or copy and takes one away on
 * destruction or reset. The release that brings the count from 1 to 0 deletes the object through
 * its virtual destructor. Because the count lives in the object, a RefPtr made from a raw pointer
 * joins the existing count instead of starting a second one.
 */
#pragma once
// Objects with an intrusive reference count, held through RefPtr. An object is deleted when its
// last RefPtr goes; a RefPtr can be made from `this` at any time while the object is held.

#include <atomic>
#include <cstddef>
#include <utility>

namespace ot {

class ManagedObject {
public:
    ManagedObject() = default;
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    void addRef() const noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept
    {
        // acq_rel makes the deleting thread see every other holder's writes before the destructor
        // runs.
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

protected:
    virtual ~ManagedObject() = default;

private:
    mutable std::atomic<long> m_refs { 0 };
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) { }
    RefPtr(T* object) : m_object(object) { acquire(); }
    RefPtr(const RefPtr& other) : m_object(other.m_object) { acquire(); }
    // A move takes the pointer over without touching the count and leaves the source empty.
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) { }
    template <class U>
    RefPtr(const RefPtr<U>& other) : m_object(other.get()) { acquire(); }
    ~RefPtr() { drop(); }

    // Taking the argument by value serves both copy and move; the previous object is released when
    // `other` is destroyed.
    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset() { drop(); m_object = nullptr; }

private:
    void acquire() { if (m_object) m_object->addRef(); }
    void drop() { if (m_object) m_object->release(); }
    T* m_object = nullptr;
};

template <class T, class... Args>
RefPtr<T> MakeRef(Args&&... args)
{
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

}
