#pragma once
// What the registration service answered: a plain literal search of its text for a fault or a
// boolean, not an XML parse.

#include <standin/cocoa.h>

#include <string>
#include <string_view>

struct VoRegistrationOutcome {
    enum class Message {
        none,            // success
        invalidResponse, // the localized "Invalid XML-RPC Response"
        unknownError,    // the localized "Unknown registration error"
        faultText,       // `text`, from the fault's "<string>"
    };
    bool success = false;
    SInt32 code = -1;
    Message message = Message::invalidResponse;
    std::string text;
};

// Bytes that are not UTF-8 read as an empty text (neither a fault nor a boolean).
VoRegistrationOutcome ScanRegistrationResponse(std::string_view bytes);

// C atoi's reading (white space, an optional sign, leading digits; 0 when none), held to the
// 32-bit range instead of overflowing.
SInt32 SaturatingAtoi(std::string_view text);
