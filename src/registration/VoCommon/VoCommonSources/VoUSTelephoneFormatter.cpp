/*
 * Turns typed telephone text into a ten-digit answer and back into the displayed form. Both
 * directions first keep only decimal digits with stringWithCharacters, so "(123) 456-7890" and
 * "123.456.7890" both give "1234567890". Typing is only screened by VoAcceptTypedAnswer.
 */
#include "VoUSTelephoneFormatter.h"

#include "VoAnswerFormatter.h"

#include <string>

namespace {

// Autoreleased substring; callers pass only ranges that fit within the digits' length.
CFStringRef Piece(CFStringRef digits, CFIndex from, CFIndex length)
{
    return static_cast<CFStringRef>(NSAutorelease(CFStringCreateWithSubstring(nullptr, digits, CFRangeMake(from, length))));
}

}

CFStringRef VoUSTelephoneFormatter::stringWithCharacters(const NSCharacterSet& set, CFStringRef string)
{
    if (!string)
        return nullptr;
    std::u16string kept;
    // Each UTF-16 unit is tested on its own.
    for (char16_t c : standin::cf::Characters(string))
        if (set.characterIsMember(c))
            kept.push_back(c);
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateString(kept)));
}

BOOL VoUSTelephoneFormatter::getObjectValue(CFTypeRef* object, CFStringRef string, CFStringRef* error)
{
    CFStringRef digits = stringWithCharacters(NSCharacterSet::decimalDigitCharacterSet(), string);
    if (digits && CFStringGetLength(digits) == 10) {
        if (object)
            *object = digits;
        return YES;
    }
    if (error)
        *error = CFSTR("The phone number must be in the format (NNN) NNN-NNNN");
    return NO;
}

CFStringRef VoUSTelephoneFormatter::stringForObjectValue(CFTypeRef value)
{
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return CFSTR("");
    CFStringRef digits = stringWithCharacters(NSCharacterSet::decimalDigitCharacterSet(), static_cast<CFStringRef>(value));
    switch (CFStringGetLength(digits)) {
    case 10:
        // For example, "1234567890" gives "(123) 456-7890"; eleven digits, such as a number with a
        // leading 1, give an empty string.
        return NSString::stringWithFormat(CFSTR("(%@) %@-%@"), Piece(digits, 0, 3), Piece(digits, 3, 3),
            Piece(digits, 6, 4));
    case 7:
        return NSString::stringWithFormat(CFSTR("%@-%@"), Piece(digits, 0, 3), Piece(digits, 3, 4));
    default:
        return CFSTR("");
    }
}

CFTypeRef VoUSTelephoneFormatter::attributedStringForObjectValue(CFTypeRef, CFDictionaryRef) { return nullptr; }

BOOL VoUSTelephoneFormatter::isPartialStringValid(CFStringRef* partialString, CFRange*, CFStringRef, CFRange,
    CFStringRef* error)
{
    if (error)
        *error = nullptr;
    return VoAcceptTypedAnswer(partialString ? *partialString : nullptr, kVoMostTelephoneLength);
}
