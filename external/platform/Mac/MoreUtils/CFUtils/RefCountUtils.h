#pragma once
// An owning holder for a reference-counted system reference: it takes over a reference the caller
// owns and releases it when it goes away.

#include <standin/cf/base.h>

#include <type_traits>

struct OpaqueMenuRef;
struct OpaqueIconRef;

namespace RefCountUtils {

namespace detail {
// Found by argument-dependent lookup where the holder is used, so only users of menus and icons
// need the menu and icon headers.
template <class M>
void ReleaseMenuRef(M menu)
{
    ReleaseMenu(menu);
}
template <class I>
void ReleaseIcon(I icon)
{
    ReleaseIconRef(icon);
}
}

template <class T>
void Release(T reference)
{
    if (!reference)
        return;
    if constexpr (std::is_same_v<T, OpaqueMenuRef*>)
        detail::ReleaseMenuRef(reference);
    else if constexpr (std::is_same_v<T, OpaqueIconRef*>)
        detail::ReleaseIcon(reference);
    else
        CFRelease(reference);
}

template <class T>
class Reference {
public:
    Reference() : _reference(nullptr) { }
    // Takes the reference without retaining it.
    Reference(T reference) : _reference(reference) { }
    virtual ~Reference()
    {
        if (_reference)
            RefCountUtils::Release(_reference);
    }

    Reference& operator=(T reference)
    {
        if (reference != _reference) {
            RefCountUtils::Release(_reference);
            _reference = reference;
        }
        return *this;
    }

    T& AsRef() { return _reference; }
    T* AsPtr() { return &_reference; }
    const T& AsConstRef() const { return _reference; }
    const T* AsConstPtr() const { return &_reference; }
    operator T&() { return _reference; }
    operator const T&() const { return _reference; }
    operator T*() { return &_reference; }
    operator const T*() const { return &_reference; }

    bool operator==(T other) const { return _reference == other; }
    bool operator!=(T other) const { return _reference != other; }

private:
    Reference(const Reference&);
    Reference& operator=(const Reference&);

protected:
    T _reference;
};

}
