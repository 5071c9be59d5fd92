/*
 * Key-value lookup over shared NSObject instances boxed as CF objects, and over plain
 * dictionaries. valueForKeyPath splits a dotted path, asks the receiver for the first key, then
 * resolves each following key on the previous value by unboxing objects or reading dictionaries.
 */
#include "standin/cocoa/runtime.h"

#include <standin/cf/object.h>

CFTypeRef NSAutorelease(CFTypeRef object);

namespace {

class ObjectBox : public standin::cf::Object {
public:
    ObjectBox(CFTypeID type, std::shared_ptr<NSObject> object) : Object(type), mObject(std::move(object)) {}
    NSObject* object() const { return mObject.get(); }

private:
    std::shared_ptr<NSObject> mObject;
};

CFTypeID BoxType()
{
    static const CFTypeID type = standin::cf::RegisterType("NSObject");
    return type;
}

}

namespace standin::cocoa {

CFTypeRef BoxObject(std::shared_ptr<NSObject> object)
{
    if (!object)
        return nullptr;
    // The box keeps the object alive through its shared pointer until the autorelease pool drops
    // the box.
    auto* box = new ObjectBox(BoxType(), std::move(object)); // released by CFRelease, through the pool
    return NSAutorelease(box->Ref());
}

NSObject* UnboxObject(CFTypeRef value)
{
    const auto* box = standin::cf::Cast<ObjectBox>(value, BoxType());
    return box ? box->object() : nullptr;
}

CFTypeRef ValueForKey(CFTypeRef target, CFStringRef key)
{
    if (!target || !key)
        return nullptr;
    if (NSObject* object = UnboxObject(target))
        return object->valueForKey(key);
    // Dictionary values are returned without an extra retain; the dictionary still owns them.
    if (CFGetTypeID(target) == CFDictionaryGetTypeID())
        return CFDictionaryGetValue(static_cast<CFDictionaryRef>(target), key);
    return nullptr;
}

}

CFTypeRef NSObject::valueForKey(CFStringRef key) { return valueForUndefinedKey(key); }

void NSObject::setValue(CFTypeRef, CFStringRef) {}

CFTypeRef NSObject::valueForUndefinedKey(CFStringRef) { return nullptr; }

CFTypeRef NSObject::valueForKeyPath(CFStringRef keyPath)
{
    if (!keyPath)
        return nullptr;
    CFArrayRef pieces = CFStringCreateArrayBySeparatingStrings(nullptr, keyPath, CFSTR("."));
    CFTypeRef value = nullptr;
    for (CFIndex i = 0; i < CFArrayGetCount(pieces); ++i) {
        auto key = static_cast<CFStringRef>(CFArrayGetValueAtIndex(pieces, i));
        // For "a.b" this calls valueForKey("a") and then looks up "b" on that result; a null step
        // stops the walk with null.
        value = i == 0 ? valueForKey(key) : standin::cocoa::ValueForKey(value, key);
        if (!value)
            break;
    }
    CFRelease(pieces);
    return value;
}
