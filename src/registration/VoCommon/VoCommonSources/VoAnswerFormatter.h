#pragma once
// What an answer may hold: the saved answers are an XML property list, which cannot carry control
// characters, U+FFFE, U+FFFF or half a surrogate pair, and tabs and line ends separate the answers
// in what is sent; each field also has a most length, so that all answers together stay far below
// what the defaults file may hold and still be read back.

#include <standin/cocoa.h>

// Characters (UTF-16 units) of a field; the ones not named take kVoMostAnswerLength.
inline constexpr CFIndex kVoMostAnswerLength = 256;
inline constexpr CFIndex kVoMostTelephoneLength = 32;
inline constexpr CFIndex kVoMostEMailLength = 254;

// Whether `text` (null counts as empty) can be an answer of a field of that most length.
bool VoIsAnswerText(CFStringRef text, CFIndex mostLength);

// The formatter of a plain text field: any answer text is accepted, and typing that would make the
// field hold what an answer cannot is refused with the system beep.
class VoAnswerFormatter : public NSFormatter {
public:
    explicit VoAnswerFormatter(CFIndex mostLength = kVoMostAnswerLength) : mMostLength(mostLength) { }

    BOOL getObjectValue(CFTypeRef* object, CFStringRef string, CFStringRef* error) override;
    CFStringRef stringForObjectValue(CFTypeRef value) override;
    BOOL isPartialStringValid(CFStringRef partialString, CFStringRef* newString, CFStringRef* error) override;
    using NSFormatter::isPartialStringValid;

private:
    CFIndex mMostLength;
};

// The typing check every field's formatter makes first: NO, with the system beep, for a text that
// cannot be an answer.
BOOL VoAcceptTypedAnswer(CFStringRef text, CFIndex mostLength);
