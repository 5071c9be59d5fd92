/*
 * Reads a UTF-16 text file that starts with a byte-order mark and builds a CFString from it. Files
 * with an odd length, no mark, or an unpaired surrogate give null.
 */
#include "standin/cocoa.h"

#include <standin/core/read_file.h>

#include <string>

namespace {

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}

CFStringRef NSString::initWithContentsOfFile(CFStringRef path)
{
    if (!path)
        return nullptr;
    const standin::FileRead read = standin::ReadUserFile(standin::cf::ToUtf8(path), kMaxTextFileSize);
    if (!read.ok())
        return nullptr;
    const std::string& bytes = read.bytes;
    // The file needs at least the two-byte mark and a whole number of two-byte units.
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return nullptr;
    const auto byte = [&](std::size_t i) { return char16_t(static_cast<unsigned char>(bytes[i])); };
    bool bigEndian;
    if (byte(0) == 0xFE && byte(1) == 0xFF)
        bigEndian = true;
    else if (byte(0) == 0xFF && byte(1) == 0xFE)
        bigEndian = false;
    else
        return nullptr;
    std::u16string text;
    text.reserve(bytes.size() / 2 - 1);
    // Each byte pair after the mark forms one unit in the mark's order; for example, FF FE 41 00
    // gives 'A'.
    for (std::size_t i = 2; i < bytes.size(); i += 2)
        text.push_back(bigEndian ? char16_t(byte(i) << 8 | byte(i + 1)) : char16_t(byte(i + 1) << 8 | byte(i)));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A high surrogate must be followed by a low one, and the pair is stepped over together.
        // Any other surrogate fails the read.
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
            ++i;
        else if (IsHigh(text[i]) || IsLow(text[i]))
            return nullptr;
    }
    // The string is returned without NSAutorelease.
    return standin::cf::CreateString(text);
}
