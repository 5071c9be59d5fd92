#pragma once
// The telephone field's formatter: the answer is the number's ten digits; it shows as
// "(NNN) NNN-NNNN" (seven digits as "NNN-NNNN").

#include <standin/cocoa.h>

class VoUSTelephoneFormatter : public NSFormatter {
public:
    // Autoreleased: the string's characters that are in the set, in order; null for a null string.
    static CFStringRef stringWithCharacters(const NSCharacterSet& set, CFStringRef string);

    BOOL getObjectValue(CFTypeRef* object, CFStringRef string, CFStringRef* error) override;
    CFStringRef stringForObjectValue(CFTypeRef value) override;
    CFTypeRef attributedStringForObjectValue(CFTypeRef value, CFDictionaryRef attributes) override;
    // Any number-like typing is accepted (the check comes when editing ends); only what no answer
    // may hold is refused.
    BOOL isPartialStringValid(CFStringRef* partialString, CFRange* proposedSelectedRange, CFStringRef originalString,
        CFRange originalSelectedRange, CFStringRef* error) override;
};
