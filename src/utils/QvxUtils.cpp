/*
 * Converts text between narrow byte strings, wide strings and CFStrings, and also trims text,
 * parses numbers, swaps bytes in place and computes CRC-32. There are two families of conversion.
 * The Convert overloads map one byte to one wide character or go through the system encoding.
 * conv_string_W2S, conv_string_S2W, WideFromCF and CFFromWide go through UTF-8, so no character is
 * lost. The UTF-8 pair quietly stops at the first character it cannot convert, while
 * conv_string_CF2S and ConvertToLong throw instead. A CRC object builds its table once in the
 * constructor, and every getCRC call only reads it.
 */
#include "QvxUtils.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale>
#include <stdexcept>
#include <vector>

namespace qvx {

// The cast through signed char makes bytes 0x80 to 0xFF negative. The reverse Convert keeps the
// low 8 bits, so a byte such as 0xE9 becomes -23 and comes back as 0xE9.
std::wstring Convert(const std::string& text, const std::wstring*)
{
    std::wstring out;
    out.reserve(text.size());
    for (char c : text)
        out += wchar_t(static_cast<signed char>(c));
    return out;
}

std::string Convert(const std::wstring& text, const std::string*)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out += char(UInt32(c) & 0xFF);
    return out;
}

PPx::CFString Convert(const std::wstring& text, const PPx::CFString*)
{
    std::string narrow = Convert(text, kToStdString);
    // Cuts the narrowed text at its first zero byte, so a wide string with a NUL in its third
    // place yields a two-character CFString.
    narrow.resize(std::strlen(narrow.c_str()));
    return PPx::CFString(narrow.c_str(), CFStringGetSystemEncoding());
}

std::string Convert(CFStringRef text, const std::string*)
{
    if (!text)
        return {};
    CFIndex length = CFStringGetLength(text);
    std::string out(size_t(length), '\0');
    CFIndex used = 0;
    // A character the system encoding lacks becomes '?', so every later byte keeps its place.
    CFStringGetBytes(text, CFRangeMake(0, length), CFStringGetSystemEncoding(), '?', false,
        reinterpret_cast<UInt8*>(out.data()), length, &used);
    return out;
}

std::wstring Convert(CFStringRef text, const std::wstring*)
{
    return Convert(Convert(text, kToStdString), kToWideString);
}

std::string conv_string_W2S(const std::wstring& text)
{
    // UTF-8, the file system's form, whatever the process locale: paths and names keep every character.
    std::string out;
    out.reserve(text.size());
    // Stops at a NUL, at a value above 0x10FFFF or at a surrogate; a negative wchar_t counts as
    // above 0x10FFFF once widened to UInt32. Example: U+00E9 takes the two-byte branch, giving
    // 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
    for (wchar_t c : text) {
        const UInt32 code = UInt32(c);
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            break;
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::wstring conv_string_S2W(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const UInt8 lead = UInt8(text[i]);
        if (lead == 0)
            break;
        // The lead byte fixes the sequence length. A stray continuation byte (10xxxxxx) or a lead
        // above 0xF7 gives 0, and that stops decoding, as does a sequence running past the end of
        // the text.
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
            : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            break;
        // 0x7F >> length keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        UInt32 code = length == 1 ? lead : UInt32(lead & (0x7F >> length));
        bool valid = true;
        for (std::size_t k = 1; k < length && valid; ++k) {
            const UInt8 next = UInt8(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // kLeast, indexed by length, rejects overlong forms. C0 80 decodes to 0, which is below
        // 0x80, so the result ends there. C3 A9 gives (0x03<<6)|0x29 = 0xE9 and is kept.
        static constexpr UInt32 kLeast[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (!valid || code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            break;
        out += wchar_t(code);
        i += length;
    }
    return out;
}

std::wstring WideFromCF(CFStringRef text)
{
    return text ? conv_string_S2W(PPx::CFString(text, PPx::retain_Yes).GetUTF8()) : std::wstring();
}

PPx::CFString CFFromWide(const std::wstring& text)
{
    return PPx::CFString(conv_string_W2S(text), kCFStringEncodingUTF8);
}

std::string conv_string_CF2S(CFStringRef text, CFStringEncoding encoding)
{
    // The direct pointer may be null; only then is the text copied through a buffer of one byte
    // per UTF-16 unit plus the terminator.
    if (const char* direct = CFStringGetCStringPtr(text, encoding))
        return direct;
    CFIndex size = CFStringGetLength(text) + 1;
    std::vector<char> buffer(size_t(size), '\0');
    if (!CFStringGetCString(text, buffer.data(), size, encoding))
        throw std::logic_error("Error converting CFString to std::string.");
    return buffer.data();
}

int ConvertUTF16BEToWstring(const UInt8* bytes, unsigned long unitCount, std::wstring& out)
{
    out.clear();
    // Each pair of bytes is one unit, high byte first, so 2*unitCount bytes are read. Surrogate
    // units are not combined; each becomes one wide character. The function always returns 0.
    for (unsigned long i = 0; bytes && i < unitCount; ++i)
        out += wchar_t((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    return 0;
}

template <class Char>
std::basic_string<Char> Trim(const std::basic_string<Char>& text)
{
    if (text.empty())
        return {};
    // The facet looked up once: std::isspace with a locale looks it up for every character.
    const auto& ctype = std::use_facet<std::ctype<Char>>(std::locale::classic());
    const size_t length = text.size();
    size_t s = 0;
    // The leading scan stops one short of the end so that s stays a valid index. An all-space text
    // still comes out empty, because the trailing scan then meets s.
    while (s < length - 1 && ctype.is(std::ctype_base::space, text[s]))
        ++s;
    size_t e = length;
    while (e > s && ctype.is(std::ctype_base::space, text[e - 1]))
        --e;
    if (e == s)
        return {};
    return text.substr(s, e - s);
}

template std::string Trim<char>(const std::string&);
template std::wstring Trim<wchar_t>(const std::wstring&);

std::wstring ExtractFilenameFromPath(const std::wstring& path, const std::wstring& separators)
{
    // For L"a/b/c.txt" with L"/" the result is L"c.txt". A path ending in a separator gives an
    // empty name, and a path with no separator is returned whole.
    size_t last = path.find_last_of(separators);
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

long ConvertToLong(const std::wstring& text)
{
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    long value = std::wcstol(start, &end, 10);
    // end must reach the terminating NUL, so trailing spaces or letters throw. An empty text or a
    // lone sign also throws, since then no digit moves end.
    if (text.empty() || end == start || *end != L'\0')
        throw std::domain_error(std::string("Error at ") + "src/utils/QvxUtils"
            + ": found invalid char while converting " + "string " + conv_string_W2S(text) + " to long number.");
    // Out-of-range values are clamped, not rejected: "3000000000" parses into a 64-bit long and
    // comes back as INT32_MAX. A value beyond long itself comes back from wcstol as LONG_MAX or
    // LONG_MIN and is clamped the same way.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return value;
}

std::string stringValue(const PPx::Exception& exception)
{
    // Why() is a Pascal string: its first byte is the length and the text follows it.
    ConstStringPtr why = exception.Why();
    std::string reason;
    CFStringRef decoded = CFStringCreateWithBytes(nullptr, why + 1, why[0], kCFStringEncodingUTF8, false);
    // The reason is kept only when its bytes decode as UTF-8; otherwise the result holds just the
    // suffix.
    if (decoded) {
        reason.assign(reinterpret_cast<const char*>(why + 1), why[0]);
        CFRelease(decoded);
    }
    char suffix[48];
    // The code is printed as one decimal number, not as four characters.
    std::snprintf(suffix, sizeof suffix, "; FourCharCode=%lu;", static_cast<unsigned long>(UInt32(exception.What())));
    return reason + suffix;
}

void swap16(void* bytes, unsigned long count)
{
    auto* p = static_cast<UInt8*>(bytes);
    // Swaps count two-byte units in place; a null pointer does nothing.
    for (unsigned long i = 0; p && i < count; ++i)
        std::swap(p[2 * i], p[2 * i + 1]);
}

void swap32(void* bytes, unsigned long count)
{
    auto* p = static_cast<UInt8*>(bytes);
    // Reverses each four-byte unit in place: 12 34 56 78 becomes 78 56 34 12.
    for (unsigned long i = 0; p && i < count; ++i) {
        std::swap(p[4 * i], p[4 * i + 3]);
        std::swap(p[4 * i + 1], p[4 * i + 2]);
    }
}

CRC::CRC()
{
    // Entry n is the CRC of the single byte n processed bit by bit, least significant bit first,
    // so getCRC can take a whole byte per step.
    for (UInt32 n = 0; n < 256; ++n) {
        UInt32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        m_table[n] = c;
    }
}

UInt32 CRC::getCRC(const void* bytes, unsigned long count) const
{
    // A null pointer gives 0, and so does count 0, since the initial value is then complemented
    // straight back.
    if (!bytes)
        return 0;
    auto* p = static_cast<const UInt8*>(bytes);
    // For the ASCII bytes "123456789" this gives 0xCBF43926, the usual CRC-32 check value.
    UInt32 crc = 0xFFFFFFFFu;
    for (unsigned long i = 0; i < count; ++i)
        crc = m_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

UInt32 CRC::getCRC(const wchar_t* chars, unsigned long count) const
{
    if (!chars)
        return 0;
    std::vector<UInt8> bytes;
    bytes.reserve(count * 4);
    // Each character is hashed big-endian, so the result does not depend on the host byte order:
    // L"A" is hashed as 00 00 00 41.
    for (unsigned long i = 0; i < count; ++i) {
        UInt32 c = UInt32(chars[i]);
        bytes.push_back(UInt8(c >> 24));
        bytes.push_back(UInt8(c >> 16));
        bytes.push_back(UInt8(c >> 8));
        bytes.push_back(UInt8(c));
    }
    return getCRC(bytes.data(), count * 4);
}

}
