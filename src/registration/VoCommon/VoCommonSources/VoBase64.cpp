/*
 * Encodes bytes as Base64 with a line feed after each full 57-byte block. The CFString overload
 * encodes the string's UTF-8 bytes through the byte overload.
 */
#include "VoBase64.h"

const char b64alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

constexpr std::size_t kBytesPerLine = 57;

}

std::string Base64String(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / kBytesPerLine + 1);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        const unsigned b0 = static_cast<unsigned char>(bytes[at]);
        const unsigned b1 = left > 1 ? static_cast<unsigned char>(bytes[at + 1]) : 0;
        const unsigned b2 = left > 2 ? static_cast<unsigned char>(bytes[at + 2]) : 0;
        // Three bytes form 24 bits, read as four 6-bit alphabet indices. Missing bytes count as
        // zero and their places become '=', so one byte yields two characters and "==".
        const unsigned group = b0 << 16 | b1 << 8 | b2;
        text += b64alphabet[group >> 18 & 63];
        text += b64alphabet[group >> 12 & 63];
        text += left > 1 ? b64alphabet[group >> 6 & 63] : '=';
        text += left > 2 ? b64alphabet[group & 63] : '=';
        // A break follows each full 57-byte group, which is 76 characters. Exactly 57 bytes end in
        // a line feed, while 58 bytes end in a four-character group without one.
        if ((at + 3) % kBytesPerLine == 0 && left >= 3)
            text += '\n';
    }
    return text;
}

CFStringRef Base64String(CFStringRef string)
{
    if (!string)
        return nullptr;
    return static_cast<CFStringRef>(
        NSAutorelease(standin::cf::CreateStringUtf8(Base64String(standin::cf::ToUtf8(string)))));
}
