#pragma once
// The texts a submission sends: the field text, the XML-RPC request body and the e-mail URL.

#include <standin/cocoa.h>

extern const CFStringRef VoRegProtocolVersion;

// For each code of `order`: the code, ":", its value in `answers` and `delimiter`; then the last
// character goes. Autoreleased.
CFStringRef dictionaryToString(CFDictionaryRef answers, CFArrayRef order, CFStringRef delimiter);

// The string percent-escaped in UTF-8 for a URL's query: everything but letters, digits and
// "-._~", so "+", "&", "#", "?", "=" and "%" in an answer cannot change the URL. Autoreleased.
CFStringRef escapeURL(CFStringRef string);

// The "sendRegistration" method call with the Base64 of the product code and of the field text
// (delimiter "\t") followed by "\t\n". Autoreleased.
CFStringRef RegistrationRequestBody(CFStringRef productCode, CFStringRef fieldText);

// "mailto:" URL text of the e-mail path: the mailbox, the subject made from the last name and the
// body holding the field text (delimiter "\n"). Autoreleased.
CFStringRef RegistrationMailURL(CFStringRef mailbox, CFStringRef lastName, CFStringRef fieldText);
