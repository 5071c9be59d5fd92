/*
 * Looks up defaults in two layers: values stored through CFPreferences for the current application
 * first, then a process-wide registration dictionary filled by registerDefaults and guarded by a
 * mutex. setObject writes a preference and synchronizes at once. Every object returned is
 * autoreleased.
 */
#include "standin/cocoa.h"

#include <mutex>

namespace {

struct Registration {
    std::mutex mutex;
    // The CF type callbacks make the dictionary retain its keys and values.
    CFMutableDictionaryRef values = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
};

Registration& Registered()
{
    // A function-local static, created once on first use.
    static Registration registration;
    return registration;
}

}

BOOL NSNumber::boolValue(CFTypeRef number)
{
    if (!number)
        return NO;
    // A CFBoolean gives its own value; any nonzero CFNumber gives YES, so 0.5 gives YES.
    if (CFGetTypeID(number) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(number)) ? YES : NO;
    if (CFGetTypeID(number) == CFNumberGetTypeID()) {
        double value = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberDoubleType, &value);
        return value != 0 ? YES : NO;
    }
    // Any other type, a string "YES" included, gives NO.
    return NO;
}

NSUserDefaults& NSUserDefaults::standardUserDefaults()
{
    static NSUserDefaults defaults;
    return defaults;
}

void NSUserDefaults::registerDefaults(CFDictionaryRef registrationDictionary)
{
    if (!registrationDictionary)
        return;
    Registration& registration = Registered();
    std::lock_guard lock(registration.mutex);
    CFIndex count = CFDictionaryGetCount(registrationDictionary);
    std::vector<const void*> keys(count), values(count);
    CFDictionaryGetKeysAndValues(registrationDictionary, keys.data(), values.data());
    // A key registered again replaces the earlier value; registered values are never removed.
    for (CFIndex i = 0; i < count; ++i)
        CFDictionarySetValue(registration.values, keys[i], values[i]);
}

CFTypeRef NSUserDefaults::objectForKey(CFStringRef key)
{
    if (!key)
        return nullptr;
    // A stored value wins over a registered one; the copied reference is owned, so it is
    // autoreleased.
    if (CFPropertyListRef stored = CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication))
        return NSAutorelease(stored);
    Registration& registration = Registered();
    std::lock_guard lock(registration.mutex);
    const void* value = CFDictionaryGetValue(registration.values, key);
    // Retained before being autoreleased so that the registration keeps its own reference.
    return value ? NSAutorelease(CFRetain(value)) : nullptr;
}

CFDictionaryRef NSUserDefaults::dictionaryForKey(CFStringRef key)
{
    CFTypeRef value = objectForKey(key);
    // A value that is not a dictionary gives null.
    return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

BOOL NSUserDefaults::setObject(CFTypeRef value, CFStringRef key)
{
    // Refused unless PropertyListProblem reports an empty string; a null value cannot remove a
    // key.
    if (!key || !value || !standin::cf::PropertyListProblem(value).empty())
        return NO;
    CFPreferencesSetAppValue(key, value, kCFPreferencesCurrentApplication);
    // The result is that of writing the preferences out.
    return synchronize();
}

BOOL NSUserDefaults::synchronize()
{
    return CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication) ? YES : NO;
}
