/*
 * The string is split at every occurrence of the separator into a new mutable array that the
 * caller must release. Null input gives null.
 */
#include "MenuAccess.h"

namespace qvx {

CFMutableArrayRef StringTokenizerCFArrayCreate(CFStringRef string, CFStringRef separator)
{
    if (!string || !separator)
        return nullptr;
    CFMutableArrayRef parts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    const CFIndex length = CFStringGetLength(string);
    auto append = [&](CFIndex from, CFIndex to) {
        CFStringRef part = CFStringCreateWithSubstring(nullptr, string, CFRangeMake(from, to - from));
        CFArrayAppendValue(parts, part);
        CFRelease(part);
    };
    CFIndex partStart = 0;
    bool anyFound = false;
    CFRange found;
    while (partStart <= length
        && CFStringFindWithOptions(string, separator, CFRangeMake(partStart, length - partStart), 0, &found)) {
        // An empty part before a separator at the very start is dropped, but empty parts between
        // adjacent separators or after a trailing separator are kept. For example, ",a,,b," split
        // at "," gives "a", "", "b", "".
        if (anyFound || found.location > 0)
            append(partStart, found.location);
        anyFound = true;
        partStart = found.location + found.length;
    }
    if (!anyFound) {
        // With no separator found, the array holds the original string itself, retained rather
        // than copied.
        CFArrayAppendValue(parts, string);
        return parts;
    }
    append(partStart, length); // the text after the last separator, even when empty
    return parts;
}

}
