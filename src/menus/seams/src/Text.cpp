/*
 * Converts text at the model's edges: wide strings to UTF-8 and back, and between these and
 * platform strings. Platform strings are made from UTF-8 and read back through the helper's UTF-8
 * form. A null reference reads as empty text except in Wide, which throws. It also provides the
 * name check, an exact ordering for keyed tables, and equality with a constant.
 */
#include "menus/seams/Text.h"

#include "standin/cf.h"

namespace orbimenu {

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = char32_t(w);
        // Code points that UTF-8 cannot hold become U+FFFD, the replacement character.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::wstring FromUtf8(const std::string& text)
{
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // A lead byte without a following byte decodes to U+FFFD and the loop moves on by one
        // byte.
        if (extra < 0 || i + std::size_t(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        // A broken sequence yields one U+FFFD for its lead byte; the byte that broke it is
        // examined again as a lead.
        if (bad) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(wchar_t(c));
        i += std::size_t(extra) + 1;
    }
    return out;
}

PPx::CFString CFText(const std::wstring& text)
{
    return PPx::CFString(ToUtf8(text));
}

PPx::CFString NullText()
{
    // retain_No wraps the null reference without retaining anything.
    return PPx::CFString(CFStringRef(nullptr), PPx::retain_No);
}

std::wstring WideText(CFStringRef text)
{
    return text ? FromUtf8(standin::cf::ToUtf8(text)) : std::wstring();
}

std::wstring Wide(const PPx::CFString& text)
{
    // UseRef throws for a null string before any conversion takes place.
    return WideText(text.UseRef());
}

bool IsSingleComponentName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\0')
            return false;
    return true;
}

bool IsSingleComponentName(const PPx::CFString& name)
{
    // A null string is never a valid name.
    return name.IsValid() && IsSingleComponentName(WideText(name.Get()));
}

bool CFStringLess::operator()(const PPx::CFString& a, const PPx::CFString& b) const
{
    static const PPx::CFString empty;
    // Null strings compare as the empty string; the 0 flags make the order exact and
    // case-sensitive.
    return CFStringCompare(a.IsValid() ? a.Get() : empty.Get(), b.IsValid() ? b.Get() : empty.Get(), 0)
        == kCFCompareLessThan;
}

bool Equals(const PPx::CFString& text, const wchar_t* constant)
{
    // A null string never equals the constant, not even an empty one.
    return text.IsValid() && WideText(text.Get()) == constant;
}

}
