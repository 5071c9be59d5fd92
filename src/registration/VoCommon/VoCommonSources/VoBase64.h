#pragma once
// Base64 text of a string's UTF-8 bytes (the string category Base64), as the registration request
// carries its parameters.

#include <standin/cocoa.h>

#include <string>
#include <string_view>

extern const char b64alphabet[65];

// Autoreleased; null for a null string. A line feed follows every 57 input bytes (76 characters),
// also after a last line that is full.
CFStringRef Base64String(CFStringRef string);
std::string Base64String(std::string_view bytes);
