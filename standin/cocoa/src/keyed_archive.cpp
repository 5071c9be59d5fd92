/*
 * Archives only arrays whose elements are all CF booleans, as XML property-list data. It
 * unarchives data only when it parses to such an array; anything else yields null.
 */
#include "standin/cocoa.h"

namespace {

bool IsArrayOfBooleans(CFTypeRef object)
{
    // An empty array passes, since the loop finds no offending element.
    if (!object || CFGetTypeID(object) != CFArrayGetTypeID())
        return false;
    auto array = static_cast<CFArrayRef>(object);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        CFTypeRef element = CFArrayGetValueAtIndex(array, i);
        if (!element || CFGetTypeID(element) != CFBooleanGetTypeID())
            return false;
    }
    return true;
}

}

CFDataRef NSKeyedArchiver::archivedDataWithRootObject(CFTypeRef rootObject)
{
    if (!IsArrayOfBooleans(rootObject))
        return nullptr;
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, rootObject);
    return data ? static_cast<CFDataRef>(NSAutorelease(data)) : nullptr;
}

CFArrayRef NSKeyedUnarchiver::unarchiveObjectWithData(CFTypeRef data)
{
    if (!data || CFGetTypeID(data) != CFDataGetTypeID())
        return nullptr;
    CFPropertyListRef root
        = CFPropertyListCreateFromXMLData(nullptr, static_cast<CFDataRef>(data), kCFPropertyListImmutable, nullptr);
    if (!root)
        return nullptr;
    if (!IsArrayOfBooleans(root)) {
        // The parsed root is owned here, so a rejected one is released before null is returned.
        CFRelease(root);
        return nullptr;
    }
    return static_cast<CFArrayRef>(NSAutorelease(root));
}
