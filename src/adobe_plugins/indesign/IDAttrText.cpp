/*
 * Converts the attribute records' wide text to and from numbers. Parsing takes the leading base-10
 * integer and clamps it to 32 bits. Formatting prints with snprintf into a narrow buffer and
 * widens it byte by byte.
 */
#include "IDAttrText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>

namespace qvx {

std::optional<std::int32_t> ParseAttrNumber(const std::wstring& text)
{
    wchar_t* end = nullptr;
    errno = 0;
    const long value = std::wcstol(text.c_str(), &end, 10);
    // Nothing was consumed, so there is no number: "px" gives nothing, while " 42px" gives 42.
    if (end == text.c_str())
        return std::nullopt;
    // These clamps matter only where long is wider than 32 bits; there "3000000000" gives
    // INT32_MAX.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return std::int32_t(value);
}

namespace {

// Each byte becomes the wide character with the same code, which keeps the ASCII digits, signs and
// points that snprintf writes here.
std::wstring Widen(const char* text)
{
    std::wstring wide;
    for (const char* c = text; *c; ++c)
        wide.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return wide;
}

}

std::wstring FormatAttrInteger(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    return Widen(text);
}

std::wstring FormatAttrReal(double value)
{
    char text[16]; // 15 characters and the terminator; longer values are cut
    std::snprintf(text, sizeof text, "%f", value);
    return Widen(text);
}

}
