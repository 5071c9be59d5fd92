/*
 * Converts wide text to narrow bytes and to platform strings. NarrowLowBytes keeps only each
 * character's low byte, and CFText owns the string it creates and releases it when destroyed.
 */
#include "menus/TextConversion.h"

namespace orbimenu {

std::string NarrowLowBytes(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out.push_back(static_cast<char>(static_cast<unsigned char>(c & 0xFF)));
    return out;
}

CFText::CFText(const std::wstring& text)
    : mString(CFStringCreateWithCString(nullptr, ToUtf8(text).c_str(), kCFStringEncodingUTF8))
{
}

CFText::~CFText()
{
    if (mString)
        CFRelease(mString);
}

}
