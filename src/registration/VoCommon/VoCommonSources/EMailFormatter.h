#pragma once
// The e-mail field's formatter: refuses, while typing, what can never become an address, and
// when editing ends, anything that is not one.

#include <standin/cocoa.h>

class EMailFormatter : public NSFormatter {
public:
    // With `acceptPartial` only the characters so far are checked, and a refusal beeps.
    static BOOL isEmailValid(CFStringRef email, BOOL acceptPartial);

    BOOL getObjectValue(CFTypeRef* object, CFStringRef string, CFStringRef* error) override;
    BOOL isPartialStringValid(CFStringRef partialString, CFStringRef* newString, CFStringRef* error) override;
    BOOL isPartialStringValid(CFStringRef* partialString, CFRange* proposedSelectedRange, CFStringRef originalString,
        CFRange originalSelectedRange, CFStringRef* error) override;
    // Autoreleased: the value's text, "" for nil or anything but a string.
    CFStringRef stringForObjectValue(CFTypeRef value) override;
};
