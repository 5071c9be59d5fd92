#pragma once
// String search used with the holders.

#include <standin/cf.h>

namespace CFUtils {

// Whether `string` contains `text` under `options`; the place found goes through `found` when given.
// A null string or text is never searched.
inline bool CFStringContains(CFStringRef string, CFStringRef text, CFStringCompareFlags options, CFRange* found)
{
    if (!string || !text)
        return false;
    CFRange where;
    if (!CFStringFindWithOptions(string, text, CFRangeMake(0, CFStringGetLength(string)), options, &where))
        return false;
    if (found)
        *found = where;
    return true;
}

// Whether `string` begins with `prefix` under `options`; the place found goes through `found`
// when given. False for a null string or prefix.
inline bool CFStringStartsWith(CFStringRef string, CFStringRef prefix, CFStringCompareFlags options, CFRange* found)
{
    return CFStringContains(string, prefix, options | kCFCompareAnchored, found);
}

}
