/*
 * Finds or builds nested dictionaries along a dotted path, either inside a given mutable
 * dictionary or starting from a user default. Each step goes through
 * insureDictionaryInDictionaryByName, which stores a fresh mutable copy at the name, so the
 * dictionary returned at each level is the one its parent now holds. A null dictionary at any
 * level stops the walk and yields null.
 */
#include "VoUserDefaultUtils.h"

namespace {

CFMutableDictionaryRef NewDictionary()
{
    return CFDictionaryCreateMutable(nullptr, 10, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

CFMutableDictionaryRef MutableCopyOrNew(CFTypeRef value)
{
    // A stored value that is not a dictionary is replaced by an empty one.
    if (value && CFGetTypeID(value) == CFDictionaryGetTypeID())
        return CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(value));
    return NewDictionary();
}

// The path's pieces (autoreleased array of strings).
CFArrayRef Pieces(CFStringRef path)
{
    return static_cast<CFArrayRef>(
        NSAutorelease(CFStringCreateArrayBySeparatingStrings(nullptr, path ? path : CFSTR(""), CFSTR("."))));
}

CFMutableDictionaryRef Descend(CFMutableDictionaryRef dictionary, CFArrayRef pieces, CFIndex from)
{
    for (CFIndex i = from; dictionary && i < CFArrayGetCount(pieces); ++i)
        dictionary = insureDictionaryInDictionaryByName(dictionary,
            static_cast<CFStringRef>(CFArrayGetValueAtIndex(pieces, i)));
    return dictionary;
}

}

CFMutableDictionaryRef insureDictionaryInDictionaryByName(CFMutableDictionaryRef dictionary, CFStringRef name)
{
    if (!dictionary || !name)
        return nullptr;
    CFMutableDictionaryRef entry = MutableCopyOrNew(CFDictionaryGetValue(dictionary, name));
    CFDictionarySetValue(dictionary, name, entry);
    // The parent retains the entry, so dropping the create reference leaves the parent as its
    // owner. Any earlier reference to the old entry no longer reaches what is stored.
    CFRelease(entry);
    return entry;
}

CFMutableDictionaryRef insureDictionaryInDictionaryByPath(CFMutableDictionaryRef dictionary, CFStringRef path)
{
    return Descend(dictionary, Pieces(path), 0);
}

CFMutableDictionaryRef insureDictionaryInDefaultsByName(NSUserDefaults& defaults, CFStringRef name)
{
    if (!name)
        return nullptr;
    if (CFDictionaryRef stored = defaults.dictionaryForKey(name))
        return static_cast<CFMutableDictionaryRef>(
            const_cast<void*>(NSAutorelease(CFDictionaryCreateMutableCopy(nullptr, 0, stored))));
    CFMutableDictionaryRef fresh = NewDictionary();
    defaults.setObject(fresh, name);
    return static_cast<CFMutableDictionaryRef>(const_cast<void*>(NSAutorelease(fresh)));
}

CFMutableDictionaryRef insureDictionaryInDefaultsByPath(NSUserDefaults& defaults, CFStringRef path)
{
    CFArrayRef pieces = Pieces(path);
    if (CFArrayGetCount(pieces) == 0)
        return nullptr;
    CFMutableDictionaryRef first =
        insureDictionaryInDefaultsByName(defaults, static_cast<CFStringRef>(CFArrayGetValueAtIndex(pieces, 0)));
    // Pieces after the first are built inside the dictionary returned for the first piece. For
    // example, "a.b.c" uses the default "a", then "b" and "c" within it.
    return Descend(first, pieces, 1);
}
