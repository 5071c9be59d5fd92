#pragma once
// An owning wrapper over a mutable Core Foundation set whose elements are of type T.

#include <standin/cf.h>

template <class T>
class SetObject {
public:
    // Texts are copied and compared exactly unless other callbacks are given.
    explicit SetObject(const CFSetCallBacks* callbacks = &kCFCopyStringSetCallBacks)
        : m_set(CFSetCreateMutable(nullptr, 0, callbacks))
    {
    }
    ~SetObject()
    {
        if (m_set)
            CFRelease(m_set);
    }
    SetObject(const SetObject&) = delete;
    SetObject& operator=(const SetObject&) = delete;

    void Add(T value) { CFSetAddValue(m_set, value); }
    void Remove(T value) { CFSetRemoveValue(m_set, value); }
    bool Contains(T value) const { return CFSetContainsValue(m_set, value); }
    CFIndex Count() const { return CFSetGetCount(m_set); }
    void Clear() { CFSetRemoveAllValues(m_set); }
    CFMutableSetRef AsRef() const { return m_set; }

private:
    CFMutableSetRef m_set;
};
