/*
 * Compares two strings by making upper-case copies and comparing those case-insensitively,
 * nonliterally and by locale; a null input or a failed copy gives not equal.
 */
#include "CaseInsensitive.h"

namespace {

CFMutableStringRef Uppercased(CFStringRef text)
{
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, text);
    if (copy)
        CFStringUppercase(copy, nullptr);
    return copy;
}

}

bool CFStringCaseInsensitiveEqual(CFStringRef a, CFStringRef b)
{
    if (!a || !b)
        return false;
    CFMutableStringRef upperA = Uppercased(a);
    CFMutableStringRef upperB = Uppercased(b);
    const bool equal = upperA && upperB
        && CFStringCompare(upperA, upperB, kCFCompareCaseInsensitive | kCFCompareNonliteral | kCFCompareLocalized)
            == kCFCompareEqualTo;
    // Both copies were created here, so each one is released.
    if (upperA)
        CFRelease(upperA);
    if (upperB)
        CFRelease(upperB);
    return equal;
}
