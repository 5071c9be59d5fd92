/*
 * Compares one dictionary entry with a string, ignoring letter case. A null argument, something
 * other than a dictionary, or a value that is not a string all give NO.
 */
#include "VoDictionaryUtils.h"

BOOL dictionaryContainsString(CFDictionaryRef dictionary, CFStringRef string, CFStringRef key)
{
    if (!dictionary || !string || !key || CFGetTypeID(dictionary) != CFDictionaryGetTypeID())
        return NO;
    CFTypeRef value = CFDictionaryGetValue(dictionary, key);
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return NO;
    return CFStringCompare(static_cast<CFStringRef>(value), string, kCFCompareCaseInsensitive) == kCFCompareEqualTo
        ? YES
        : NO;
}
