/*
 * Checks e-mail text for a field's formatter. isEmailValid scans the characters once, and the
 * checking methods all rely on it. While the user types, isPartialStringValid runs the shared
 * answer check against kVoMostEMailLength and only then the partial e-mail scan. The && stops at
 * the first refusal, so each refusal gives a single beep. When editing ends, getObjectValue
 * requires the full address shape and hands back an autoreleased copy, while stringForObjectValue
 * turns a stored string back into text.
 */
#include "EMailFormatter.h"

#include "VoAnswerFormatter.h"

namespace {

// The C library's space class in the C locale, for every character code.
bool IsSpaceClass(UniChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}

BOOL EMailFormatter::isEmailValid(CFStringRef email, BOOL acceptPartial)
{
    const CFIndex length = email ? CFStringGetLength(email) : 0;
    CFIndex at = -1;
    CFIndex dot = -1;
    bool valid = true;
    for (CFIndex i = 0; i < length && valid; ++i) {
        const UniChar c = CFStringGetCharacterAtIndex(email, i);
        if (c == u'@') {
            if (at == -1)
                at = i;
            else
                valid = false;
        } else if (c == u'.') {
            // Refuses a dot right after the previous dot or right after the @. With no @ yet, at +
            // 1 is 0, so a leading dot is refused too. dot keeps the last dot seen.
            if ((dot != -1 && i == dot + 1) || i == at + 1)
                valid = false;
            else
                dot = i;
        } else if (IsSpaceClass(c) || c == u',') {
            valid = false;
        }
    }
    if (valid && !acceptPartial)
        valid = at > 0 && dot > at && dot < length - 1;
    if (!valid && acceptPartial)
        NSBeep();
    return valid ? YES : NO;
}

BOOL EMailFormatter::getObjectValue(CFTypeRef* object, CFStringRef string, CFStringRef* error)
{
    if (!object) {
        NSLog(CFSTR("*************** We should never be here in EmailFormatter:getObjectValue *******************"));
        return YES;
    }
    // An empty field ends editing as an empty string, not as an error.
    if (!string || CFStringGetLength(string) == 0) {
        *object = CFSTR("");
        return YES;
    }
    if (isEmailValid(string, NO)) {
        *object = NSAutorelease(CFStringCreateCopy(nullptr, string));
        return YES;
    }
    *object = nullptr;
    if (error)
        *error = CFSTR("Please enter a valid Email");
    return NO;
}

BOOL EMailFormatter::isPartialStringValid(CFStringRef partialString, CFStringRef* newString, CFStringRef* error)
{
    if (newString)
        *newString = nullptr;
    if (error)
        *error = nullptr;
    return VoAcceptTypedAnswer(partialString, kVoMostEMailLength) && isEmailValid(partialString, YES) ? YES : NO;
}

BOOL EMailFormatter::isPartialStringValid(CFStringRef* partialString, CFRange*, CFStringRef, CFRange, CFStringRef* error)
{
    if (error)
        *error = nullptr;
    CFStringRef text = partialString ? *partialString : nullptr;
    // The proposed selection and the original string play no part, and the proposed text is never
    // replaced.
    return VoAcceptTypedAnswer(text, kVoMostEMailLength) && isEmailValid(text, YES) ? YES : NO;
}

CFStringRef EMailFormatter::stringForObjectValue(CFTypeRef value)
{
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return CFSTR("");
    return static_cast<CFStringRef>(NSAutorelease(CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value))));
}
