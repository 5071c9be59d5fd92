#pragma once
// Foundation classes the page-layout plug-in's favourites window calls: numbers, arrays, user
// defaults and keyed archiving. NSNumber Booleans and archive data cross as CF objects.

#include <standin/cf.h>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

using BOOL = signed char;
inline constexpr BOOL YES = 1;
inline constexpr BOOL NO = 0;

class NSNumber {
public:
    // The shared Boolean objects; nothing to release.
    static CFBooleanRef numberWithBool(BOOL value) { return value ? kCFBooleanTrue : kCFBooleanFalse; }
    // NO for anything that is not a Boolean or a non-zero number.
    static BOOL boolValue(CFTypeRef number);
};

// An array that owns its objects (retained by the array, released with it).
template <class T>
class NSMutableArray {
public:
    void addObject(std::unique_ptr<T> object) { mObjects.push_back(std::move(object)); }
    std::size_t count() const { return mObjects.size(); }
    // Null past the end (Cocoa raised a range exception).
    T* objectAtIndex(std::size_t index) const { return index < mObjects.size() ? mObjects[index].get() : nullptr; }

private:
    std::vector<std::unique_ptr<T>> mObjects;
};

// Over the preferences of the main bundle's identifier. Every change is written to the file at
// once, which stands for Cocoa's own periodic synchronisation.
class NSUserDefaults {
public:
    static NSUserDefaults& standardUserDefaults();
    // Adds the keys to the registration domain (memory only), the fallback of objectForKey.
    void registerDefaults(CFDictionaryRef registrationDictionary);
    // The stored value, else the registered one, else null; autoreleased.
    CFTypeRef objectForKey(CFStringRef key);
    // objectForKey when it is a dictionary, else null.
    CFDictionaryRef dictionaryForKey(CFStringRef key);
    // False when the value cannot be stored (not a property-list value) or the file not written.
    BOOL setObject(CFTypeRef value, CFStringRef key);
    BOOL synchronize();
};

// Archives only what the plug-in archives: an array of NSNumber Booleans, kept as a property-list
// array inside the data.
class NSKeyedArchiver {
public:
    // Autoreleased data; null for any other root object.
    static CFDataRef archivedDataWithRootObject(CFTypeRef rootObject);
};

class NSKeyedUnarchiver {
public:
    // Autoreleased array of Booleans; null (nil) for data that is not an archived array of Booleans.
    static CFArrayRef unarchiveObjectWithData(CFTypeRef data);
};
