/*
 * Supplies default formatter behaviour, a decimal-digit set, a beep, and a locked process-wide
 * registry of value transformers keyed by name. The base formatter accepts every partial string
 * and offers no replacement. The base transformer passes values through unchanged in both
 * directions.
 */
#include "standin/cocoa/formatting.h"

#include <map>
#include <mutex>
#include <string>

BOOL NSFormatter::isPartialStringValid(CFStringRef, CFStringRef* newString, CFStringRef* error)
{
    if (newString)
        *newString = nullptr;
    if (error)
        *error = nullptr;
    return YES;
}

BOOL NSFormatter::isPartialStringValid(CFStringRef* partialString, CFRange*, CFStringRef, CFRange, CFStringRef* error)
{
    CFStringRef replacement = nullptr;
    // The range-based overload drops the selection and any replacement and defers to the simple
    // form.
    return isPartialStringValid(partialString ? *partialString : nullptr, &replacement, error);
}

CFTypeRef NSFormatter::attributedStringForObjectValue(CFTypeRef, CFDictionaryRef) { return nullptr; }

const NSCharacterSet& NSCharacterSet::decimalDigitCharacterSet()
{
    static const NSCharacterSet digits;
    return digits;
}

bool NSCharacterSet::characterIsMember(UniChar c) const
{
    // The zero of each block of ten decimal digits.
    static constexpr UniChar kZeros[] = { 0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66,
        0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10 };
    // A character counts when it lies within ten code points at or above one of the listed zeros.
    for (UniChar zero : kZeros)
        if (c >= zero && c <= zero + 9)
            return true;
    return false;
}

void NSBeep() { SysBeep(1); }

namespace {

struct Transformers {
    std::mutex mutex;
    std::map<std::u16string, std::shared_ptr<NSValueTransformer>> byName;
};

Transformers& Shared()
{
    // Never freed, so the registry outlives the destructors of other statics.
    static auto* transformers = new Transformers;
    return *transformers;
}

}

void NSValueTransformer::setValueTransformer(std::shared_ptr<NSValueTransformer> transformer, CFStringRef name)
{
    if (!name)
        return;
    auto& shared = Shared();
    std::lock_guard lock(shared.mutex);
    // A null transformer removes the name; a non-null one replaces any previous entry.
    if (transformer)
        shared.byName[standin::cf::Characters(name)] = std::move(transformer);
    else
        shared.byName.erase(standin::cf::Characters(name));
}

NSValueTransformer* NSValueTransformer::valueTransformerForName(CFStringRef name)
{
    if (!name)
        return nullptr;
    auto& shared = Shared();
    std::lock_guard lock(shared.mutex);
    auto it = shared.byName.find(standin::cf::Characters(name));
    // The raw pointer stays valid only while the registry holds the entry; registering the name
    // again destroys it unless it is shared elsewhere.
    return it == shared.byName.end() ? nullptr : it->second.get();
}

CFTypeRef NSValueTransformer::transformedValue(CFTypeRef value) { return value; }
CFTypeRef NSValueTransformer::reverseTransformedValue(CFTypeRef value) { return value; }
