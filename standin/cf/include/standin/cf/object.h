#pragma once
// The object model behind every CF reference (ours). Other stand-ins derive their own CF types from
// standin::cf::Object so that CFRetain, CFRelease, CFGetTypeID, CFEqual and CFHash work on them.

#include <standin/cf/base.h>

#include <atomic>
#include <string>

namespace standin::cf {

class Object {
public:
    explicit Object(CFTypeID type) : m_type(type) { }
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    CFTypeID TypeID() const { return m_type; }

    void Retain() const;
    // Frees the object when the count reaches 0.
    void Release() const;
    CFIndex RetainCount() const;
    // Constants are never freed and their count never changes.
    void MakeImmortal() { m_immortal = true; }
    bool IsImmortal() const { return m_immortal; }

    // Called only with an object of the same type ID.
    virtual bool Equals(const Object& other) const { return this == &other; }
    virtual CFHashCode Hash() const { return CFHashCode(reinterpret_cast<std::uintptr_t>(this)); }
    // The text CFCopyDescription, CFShow and "%@" give.
    virtual std::u16string Describe() const;

    static const Object* From(CFTypeRef ref) { return static_cast<const Object*>(ref); }
    CFTypeRef Ref() const { return static_cast<const void*>(this); }

private:
    mutable std::atomic<CFIndex> m_refs{1};
    CFTypeID m_type;
    bool m_immortal = false;
};

// A new type ID for a stand-in's own CF type; `name` is what CFCopyTypeIDDescription reports.
CFTypeID RegisterType(const char* name);

// The object behind `ref` when it has type `type`; null otherwise (also for a null ref).
template <class T>
const T* Cast(CFTypeRef ref, CFTypeID type)
{
    if (!ref)
        return nullptr;
    auto* object = Object::From(ref);
    return object->TypeID() == type ? static_cast<const T*>(object) : nullptr;
}

template <class T>
T* CastMutable(CFTypeRef ref, CFTypeID type)
{
    return const_cast<T*>(Cast<T>(ref, type));
}

}
