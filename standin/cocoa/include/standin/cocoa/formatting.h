#pragma once
// Field formatting for the registration form: formatters, the decimal-digit character set, the
// beep and value transformers registered by name.

#include <standin/cf.h>
#include <standin/cocoa/foundation.h>
#include <standin/cocoa/runtime.h>

#include <memory>

// Converts between a field's text and its object value. Results handed back through pointers
// are autoreleased.
class NSFormatter : public NSObject {
public:
    virtual CFStringRef stringForObjectValue(CFTypeRef value) = 0;
    virtual BOOL getObjectValue(CFTypeRef* object, CFStringRef string, CFStringRef* error) = 0;
    // YES unless a subclass refuses the text being typed.
    virtual BOOL isPartialStringValid(CFStringRef partialString, CFStringRef* newString, CFStringRef* error);
    // The range variant; by default the simple one on the proposed text.
    virtual BOOL isPartialStringValid(CFStringRef* partialString, CFRange* proposedSelectedRange,
        CFStringRef originalString, CFRange originalSelectedRange, CFStringRef* error);
    // Null: the plain string is used (there are no attributed strings here).
    virtual CFTypeRef attributedStringForObjectValue(CFTypeRef value, CFDictionaryRef attributes);
};

class NSCharacterSet {
public:
    // Unicode's decimal digits (category Nd) of the basic multilingual plane's main scripts.
    static const NSCharacterSet& decimalDigitCharacterSet();
    bool characterIsMember(UniChar character) const;

private:
    NSCharacterSet() = default;
};

// The system beep (counted by standin::BeepCount).
void NSBeep();

// Transformers registered by name, kept for the life of the process.
class NSValueTransformer : public NSObject {
public:
    static void setValueTransformer(std::shared_ptr<NSValueTransformer> transformer, CFStringRef name);
    // Null for a name nothing was registered under.
    static NSValueTransformer* valueTransformerForName(CFStringRef name);

    // Not retained for the caller; by default the value itself.
    virtual CFTypeRef transformedValue(CFTypeRef value);
    virtual CFTypeRef reverseTransformedValue(CFTypeRef value);
};
