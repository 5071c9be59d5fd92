/*
 * Decides what text a field may hold and refuses typing that breaks it. VoIsAnswerText walks the
 * UTF-16 units, VoAcceptTypedAnswer adds the beep, and the formatter's typing check applies them
 * with its own most length.
 */
#include "VoAnswerFormatter.h"

namespace {

bool IsHighSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

}

bool VoIsAnswerText(CFStringRef text, CFIndex mostLength)
{
    const CFIndex length = text ? CFStringGetLength(text) : 0;
    // The limit counts UTF-16 units, so a character outside the basic plane uses two of them.
    if (length > mostLength)
        return false;
    for (CFIndex i = 0; i < length; ++i) {
        const UniChar c = CFStringGetCharacterAtIndex(text, i);
        if (c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF || IsLowSurrogate(c))
            return false;
        // A high surrogate must be followed by a low one. The pair is then stepped over as one, so
        // its low half never reaches the refusal above.
        if (IsHighSurrogate(c)) {
            if (i + 1 >= length || !IsLowSurrogate(CFStringGetCharacterAtIndex(text, i + 1)))
                return false;
            ++i;
        }
    }
    return true;
}

BOOL VoAcceptTypedAnswer(CFStringRef text, CFIndex mostLength)
{
    if (VoIsAnswerText(text, mostLength))
        return YES;
    NSBeep();
    return NO;
}

BOOL VoAnswerFormatter::getObjectValue(CFTypeRef* object, CFStringRef string, CFStringRef* error)
{
    if (error)
        *error = nullptr;
    // Every text is accepted and the string itself is stored, with null taken as empty.
    if (object)
        *object = string ? string : CFSTR("");
    return YES;
}

CFStringRef VoAnswerFormatter::stringForObjectValue(CFTypeRef value)
{
    if (!value)
        return CFSTR("");
    if (CFGetTypeID(value) == CFStringGetTypeID())
        return static_cast<CFStringRef>(value);
    // A value that is not a string shows as its CoreFoundation description.
    return static_cast<CFStringRef>(NSAutorelease(CFCopyDescription(value)));
}

BOOL VoAnswerFormatter::isPartialStringValid(CFStringRef partialString, CFStringRef* newString, CFStringRef* error)
{
    if (newString)
        *newString = nullptr;
    if (error)
        *error = nullptr;
    return VoAcceptTypedAnswer(partialString, mMostLength);
}
