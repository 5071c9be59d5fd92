/*
 * Provides reference counting, a type-name registry and the generic CFType entry points shared by
 * every object. Retain and Release adjust an atomic count and delete the object when the last
 * reference is released, except for immortal objects such as the three static allocators. Type
 * names live in a mutex-guarded map seeded with the built-in IDs. RegisterType adds to that map,
 * while Describe and CFCopyTypeIDDescription read it. The C functions check for null before
 * reaching the object through Object::From.
 */
#include "type_ids.h"
#include "string_object.h"

#include <standin/cf/object.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

// Allocators are immortal, so retains and releases on these statics never change a count or delete
// them.
struct OpaqueCFAllocator : standin::cf::Object {
    OpaqueCFAllocator() : Object(standin::cf::kAllocatorTypeID) { MakeImmortal(); }
};

namespace {

OpaqueCFAllocator g_system_allocator;
OpaqueCFAllocator g_malloc_allocator;
OpaqueCFAllocator g_null_allocator;

// One mutex guards both the ID counter and the name map, since RegisterType may run at the same
// time as lookups.
struct TypeRegistry {
    std::mutex mutex;
    CFTypeID next = standin::cf::kFirstRegisteredTypeID;
    std::map<CFTypeID, std::string> names{
        {standin::cf::kNullTypeID, "CFNull"},
        {standin::cf::kAllocatorTypeID, "CFAllocator"},
        {standin::cf::kBooleanTypeID, "CFBoolean"},
        {standin::cf::kNumberTypeID, "CFNumber"},
        {standin::cf::kDataTypeID, "CFData"},
        {standin::cf::kStringTypeID, "CFString"},
        {standin::cf::kArrayTypeID, "CFArray"},
        {standin::cf::kDictionaryTypeID, "CFDictionary"},
        {standin::cf::kSetTypeID, "CFSet"},
        {standin::cf::kRunLoopTypeID, "CFRunLoop"},
        {standin::cf::kRunLoopSourceTypeID, "CFRunLoopSource"},
        {standin::cf::kURLTypeID, "CFURL"},
        {standin::cf::kBundleTypeID, "CFBundle"},
        {standin::cf::kUUIDTypeID, "CFUUID"},
        {standin::cf::kCharacterSetTypeID, "CFCharacterSet"},
        {standin::cf::kDateTypeID, "CFDate"},
        {standin::cf::kLocaleTypeID, "CFLocale"},
    };
};

// A function-local static is built on first use, so callers running during static initialisation
// of other files still find it constructed.
TypeRegistry& Registry()
{
    static TypeRegistry registry;
    return registry;
}

}

const CFAllocatorRef kCFAllocatorSystemDefault = &g_system_allocator;
const CFAllocatorRef kCFAllocatorMalloc = &g_malloc_allocator;
const CFAllocatorRef kCFAllocatorNull = &g_null_allocator;

namespace standin::cf {

// Relaxed ordering is enough for an increment, since the caller already holds a reference that
// keeps the object alive.
void Object::Retain() const
{
    if (!m_immortal)
        m_refs.fetch_add(1, std::memory_order_relaxed);
}

void Object::Release() const
{
    if (m_immortal)
        return;
    // fetch_sub returns the old count, so 1 means this was the last reference. acq_rel makes other
    // threads' earlier writes visible before the delete.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

CFIndex Object::RetainCount() const
{
    // Immortal objects report a fixed large count instead of their stored one.
    return m_immortal ? CFIndex(0x7fffffff) : m_refs.load(std::memory_order_relaxed);
}

std::u16string Object::Describe() const
{
    std::string name;
    {
        auto& registry = Registry();
        std::lock_guard lock(registry.mutex);
        auto it = registry.names.find(m_type);
        name = it == registry.names.end() ? "CFType" : it->second;
    }
    // Output longer than the buffer is truncated by snprintf. Each byte is then widened to one
    // UTF-16 unit, which is exact for ASCII.
    char text[160];
    std::snprintf(text, sizeof text, "<%s %p>", name.c_str(), static_cast<const void*>(this));
    std::u16string result;
    for (const char* p = text; *p; ++p)
        result += char16_t(UInt8(*p));
    return result;
}

CFTypeID RegisterType(const char* name)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // IDs are handed out in sequence after the built-in ones; a null name is stored as an empty
    // string.
    CFTypeID id = registry.next++;
    registry.names[id] = name ? name : "";
    return id;
}

}

using standin::cf::Object;

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object)
        Object::From(object)->Retain();
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (object)
        Object::From(object)->Release();
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
    return object ? Object::From(object)->RetainCount() : 0;
}

CFTypeRef CFMakeCollectable(CFTypeRef object)
{
    return object;
}

CFTypeID CFGetTypeID(CFTypeRef object)
{
    return object ? Object::From(object)->TypeID() : 0;
}

CFStringRef CFCopyTypeIDDescription(CFTypeID type)
{
    auto& registry = Registry();
    std::string name;
    {
        std::lock_guard lock(registry.mutex);
        auto it = registry.names.find(type);
        // An unregistered ID gives null rather than a placeholder name.
        if (it == registry.names.end())
            return nullptr;
        name = it->second;
    }
    return standin::cf::CreateStringUtf8(name);
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
    // Identical pointers, including two nulls, are equal without calling Equals. Objects of
    // different types are never equal.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    auto* left = Object::From(a);
    auto* right = Object::From(b);
    return left->TypeID() == right->TypeID() && left->Equals(*right);
}

CFHashCode CFHash(CFTypeRef object)
{
    return object ? Object::From(object)->Hash() : 0;
}

CFStringRef CFCopyDescription(CFTypeRef object)
{
    if (!object)
        return nullptr;
    return standin::cf::CreateString(Object::From(object)->Describe());
}

// Reports the default allocator whatever the argument is.
CFAllocatorRef CFGetAllocator(CFTypeRef)
{
    return kCFAllocatorDefault;
}

void CFShow(CFTypeRef object)
{
    std::string text = object ? standin::cf::Utf8FromUtf16(Object::From(object)->Describe()) : "(null)";
    std::fprintf(stderr, "%s\n", text.c_str());
}
