/*
 * Owns each element through a unique_ptr and cannot be copied.
 */
#pragma once
// A vector that owns its elements; clearing deletes them from the last to the first.

#include <cstddef>
#include <memory>
#include <vector>

template <typename T>
class auto_ptr_vector {
public:
    auto_ptr_vector() = default;
    auto_ptr_vector(const auto_ptr_vector&) = delete;
    auto_ptr_vector& operator=(const auto_ptr_vector&) = delete;
    ~auto_ptr_vector() { clear(); }

    // pop_back in a loop fixes the destruction order, which std::vector::clear leaves unspecified.
    void clear()
    {
        while (!mElements.empty())
            mElements.pop_back();
    }
    void reserve(std::size_t count) { mElements.reserve(count); }
    // The returned pointer stays valid until clear or destruction, because growth moves the
    // unique_ptrs, not the objects.
    T* push_back(std::unique_ptr<T> element)
    {
        mElements.push_back(std::move(element));
        return mElements.back().get();
    }

    std::size_t size() const { return mElements.size(); }
    bool empty() const { return mElements.empty(); }
    // Unchecked: index must be below size().
    T* operator[](std::size_t index) const { return mElements[index].get(); }

private:
    std::vector<std::unique_ptr<T>> mElements;
};
