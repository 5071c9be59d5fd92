/*
 * Converts between byte strings and UTF-16 text for a fixed set of CFString encodings. Decode
 * sends each encoding to its own decoder, and each decoder returns std::nullopt on malformed
 * input. Encode walks the UTF-16 units and joins surrogate pairs into code points where the target
 * needs them. A character the target cannot hold is replaced by loss_byte, or makes the call fail
 * when loss_byte is 0. The 8-bit encodings share two tables, used in both directions: one for Mac
 * Roman's upper half and one for Windows Latin 1 bytes 0x80-0x9F. IsKnownEncoding lists exactly
 * the encodings Decode and Encode handle; any other value makes each of them return std::nullopt.
 */
#include "string_object.h"

#include <array>
#include <utility>

namespace standin::cf {

namespace {

// Mac Roman 0x80-0xFF.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7,
    0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5,
    0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9,
    0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
    0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7,
    0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD,
    0x02DB, 0x02C7,
};

// Windows Latin 1 0x80-0x9F (0 where the code page has no character).
constexpr std::array<char16_t, 32> kWindowsLatin1High = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Surrogate ranges in UTF-16. A decoded code point in either range is rejected, and Encode accepts
// a unit in these ranges only as part of a high-then-low pair.
bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends one code point as UTF-16, turning values from 0x10000 into a pair. E.g. 0x1F600 minus
// 0x10000 is 0xF600: its top ten bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
// Callers pass only values up to 0x10FFFF, so the high unit stays within 0xD800-0xDBFF.
void AppendCodePoint(std::u16string& out, char32_t c)
{
    if (c >= 0x10000) {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
        out += char16_t(c);
    }
}

// Appends one code point as one to four UTF-8 bytes, chosen by its size. E.g. 0xE9 is below 0x800,
// so it becomes 0xC0|3 = 0xC3 followed by 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Returns std::nullopt on any malformed sequence rather than substituting a replacement. A leading
// byte-order mark is skipped and not decoded.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes)
{
    std::u16string out;
    // Never more units than bytes: one allocation, whatever the size of the text.
    out.reserve(bytes.size());
    size_t i = 0;
    if (bytes.size() >= 3 && UInt8(bytes[0]) == 0xEF && UInt8(bytes[1]) == 0xBB && UInt8(bytes[2]) == 0xBF)
        i = 3;
    while (i < bytes.size()) {
        UInt8 lead = UInt8(bytes[i]);
        char32_t c;
        int extra;
        if (lead < 0x80) {
            c = lead;
            extra = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            c = lead & 0x1F;
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            c = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            c = lead & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the input fails here, before any continuation byte is
        // read past the end.
        if (extra > 0 && i + extra >= bytes.size())
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            UInt8 next = UInt8(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // Rejects overlong forms that passed the lead check (e.g. E0 80 80 yields 0) and four-byte
        // values past 0x10FFFF, such as those from F4 90 onward.
        if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return std::nullopt;
        // Encoded surrogates, e.g. ED A0 80, are not valid scalar values, so they fail the decode.
        if (IsHighSurrogate(c) || IsLowSurrogate(c))
            return std::nullopt;
        AppendCodePoint(out, c);
        i += extra + 1;
    }
    // Trims the up-front reservation only when it is far too large. E.g. 3000 bytes of three-byte
    // characters give 1000 units, and 3000 > 2064 triggers shrink_to_fit.
    if (out.capacity() > 2 * out.size() + 64)
        out.shrink_to_fit();
    return out;
}

// Decodes byte pairs into units in the given order. With order 0, a leading FE FF or FF FE picks
// big or little endian and is dropped; without a mark the text is read as big endian. An odd byte
// count fails.
std::optional<std::u16string> DecodeUtf16(std::string_view bytes, int order /* 1 big, -1 little, 0 by BOM */)
{
    if (bytes.size() % 2)
        return std::nullopt;
    size_t i = 0;
    if (order == 0) {
        order = 1;
        if (bytes.size() >= 2) {
            UInt8 a = UInt8(bytes[0]), b = UInt8(bytes[1]);
            if (a == 0xFE && b == 0xFF) {
                i = 2;
            } else if (a == 0xFF && b == 0xFE) {
                order = -1;
                i = 2;
            }
        }
    }
    std::u16string out;
    for (; i < bytes.size(); i += 2) {
        UInt8 a = UInt8(bytes[i]), b = UInt8(bytes[i + 1]);
        // E.g. bytes 00 41 give u'A' when read big endian, and 41 00 give it when read little
        // endian.
        out += order > 0 ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
    }
    return out;
}

// Reads four-byte code points: big endian for orders 1 and 0, little endian for -1. It fails on a
// length that is not a multiple of four, or on a value past 0x10FFFF or in the surrogate range.
// Only a first U+FEFF is dropped as a mark, and it does not switch the byte order.
std::optional<std::u16string> DecodeUtf32(std::string_view bytes, int order)
{
    if (bytes.size() % 4)
        return std::nullopt;
    std::u16string out;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        UInt32 b0 = UInt8(bytes[i]), b1 = UInt8(bytes[i + 1]), b2 = UInt8(bytes[i + 2]), b3 = UInt8(bytes[i + 3]);
        char32_t c = order >= 0 ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3 : (b3 << 24) | (b2 << 16) | (b1 << 8) | b0;
        if (c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c))
            return std::nullopt;
        if (i == 0 && c == 0xFEFF)
            continue;
        AppendCodePoint(out, c);
    }
    return out;
}

// Value of one hex digit in either case, or -1 for any other character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII with "\uXXXX" for other characters, "\\" for a backslash and "\ooo" for an octal byte.
std::optional<std::u16string> DecodeNonLossyAscii(std::string_view bytes)
{
    std::u16string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        UInt8 c = UInt8(bytes[i]);
        // Any byte outside ASCII makes the whole input invalid.
        if (c >= 0x80)
            return std::nullopt;
        if (c != '\\') {
            out += char16_t(c);
            continue;
        }
        if (i + 1 < bytes.size() && bytes[i + 1] == '\\') {
            out += u'\\';
            ++i;
        } else if (i + 5 < bytes.size() && bytes[i + 1] == 'u') {
            int value = 0;
            for (int k = 2; k <= 5; ++k) {
                int digit = HexValue(bytes[i + k]);
                if (digit < 0)
                    return std::nullopt;
                value = value * 16 + digit;
            }
            out += char16_t(value);
            i += 5;
        } else if (i + 3 < bytes.size() && bytes[i + 1] >= '0' && bytes[i + 1] <= '3') {
            int value = 0;
            for (int k = 1; k <= 3; ++k) {
                char d = bytes[i + k];
                if (d < '0' || d > '7')
                    return std::nullopt;
                value = value * 8 + (d - '0');
            }
            out += value < 0x80 ? char16_t(value) : kMacRomanHigh[value - 0x80];
            i += 3;
        } else {
            // A backslash that starts no recognised escape is kept as it is, and the character
            // after it is then read normally.
            out += u'\\';
        }
    }
    return out;
}

// Maps one UTF-16 unit to a byte of the given 8-bit encoding, using range checks and a linear
// search of the tables. Returns std::nullopt when the encoding has no such character.
std::optional<UInt8> EncodeTableChar(char16_t c, CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingASCII:
        if (c < 0x80)
            return UInt8(c);
        return std::nullopt;
    case kCFStringEncodingISOLatin1:
        if (c < 0x100)
            return UInt8(c);
        return std::nullopt;
    case kCFStringEncodingWindowsLatin1:
        if (c < 0x80 || (c >= 0xA0 && c < 0x100))
            return UInt8(c);
        // Zero entries mark gaps in the code page and are skipped, so no character maps to those
        // bytes.
        for (size_t i = 0; i < kWindowsLatin1High.size(); ++i)
            if (kWindowsLatin1High[i] && kWindowsLatin1High[i] == c)
                return UInt8(0x80 + i);
        return std::nullopt;
    default: // Mac Roman and NeXT-style 8-bit fall back to Mac Roman here.
        if (c < 0x80)
            return UInt8(c);
        for (size_t i = 0; i < kMacRomanHigh.size(); ++i)
            if (kMacRomanHigh[i] == c)
                return UInt8(0x80 + i);
        return std::nullopt;
    }
}

}

// Lists exactly the encodings handled by the Decode and Encode switches.
bool IsKnownEncoding(CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingWindowsLatin1:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingASCII:
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingNonLossyASCII:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
        return true;
    default:
        return false;
    }
}

// Sends the bytes to the decoder for the encoding; unlisted encodings give std::nullopt. UTF-32
// with no stated order is read as big endian, while UTF-16 with no stated order looks for a
// byte-order mark.
std::optional<std::u16string> Decode(std::string_view bytes, CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingUTF8:
        return DecodeUtf8(bytes);
    case kCFStringEncodingUTF16:
        return DecodeUtf16(bytes, 0);
    case kCFStringEncodingUTF16BE:
        return DecodeUtf16(bytes, 1);
    case kCFStringEncodingUTF16LE:
        return DecodeUtf16(bytes, -1);
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
        return DecodeUtf32(bytes, 1);
    case kCFStringEncodingUTF32LE:
        return DecodeUtf32(bytes, -1);
    case kCFStringEncodingNonLossyASCII:
        return DecodeNonLossyAscii(bytes);
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingWindowsLatin1: {
        std::u16string out;
        // Each byte becomes exactly one unit, so this reservation is exact.
        out.reserve(bytes.size());
        for (char byte : bytes) {
            UInt8 c = UInt8(byte);
            if (c < 0x80) {
                out += char16_t(c);
            } else if (encoding == kCFStringEncodingASCII) {
                return std::nullopt;
            } else if (encoding == kCFStringEncodingISOLatin1) {
                out += char16_t(c);
            } else if (encoding == kCFStringEncodingWindowsLatin1) {
                char16_t mapped = c < 0xA0 ? kWindowsLatin1High[c - 0x80] : char16_t(c);
                if (!mapped)
                    return std::nullopt;
                out += mapped;
            } else {
                out += kMacRomanHigh[c - 0x80];
            }
        }
        return out;
    }
    default:
        return std::nullopt;
    }
}

// Converts UTF-16 to bytes of the encoding. For UTF-8, UTF-32 and the 8-bit encodings, a character
// the target cannot hold becomes loss_byte, or fails the call when loss_byte is 0. No byte-order
// mark is written, and plain UTF-16 and UTF-32 are written big endian.
std::optional<std::string> Encode(std::u16string_view text, CFStringEncoding encoding, char loss_byte)
{
    std::string out;
    out.reserve(text.size());
    // Reads the code point at i and moves i past any low surrogate it consumes. E.g. 0xD83D 0xDE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; a surrogate without its partner gives
    // std::nullopt.
    auto next_code_point = [&](size_t& i) -> std::optional<char32_t> {
        char32_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            return std::nullopt;
        }
        return c;
    };
    switch (encoding) {
    case kCFStringEncodingUTF8:
        for (size_t i = 0; i < text.size(); ++i) {
            auto c = next_code_point(i);
            if (!c) {
                if (!loss_byte)
                    return std::nullopt;
                out += loss_byte;
                continue;
            }
            AppendUtf8(out, *c);
        }
        return out;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
        // UTF-16 output copies the two bytes of each unit, so surrogates pass through whether
        // paired or not.
        for (char16_t c : text) {
            if (encoding == kCFStringEncodingUTF16LE) {
                out += char(c & 0xFF);
                out += char(c >> 8);
            } else {
                out += char(c >> 8);
                out += char(c & 0xFF);
            }
        }
        return out;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
        for (size_t i = 0; i < text.size(); ++i) {
            auto c = next_code_point(i);
            // A character that cannot be encoded is written as the code point equal to the loss
            // byte's value, in the same four-byte order.
            char32_t value = c ? *c : char32_t(UInt8(loss_byte));
            if (!c && !loss_byte)
                return std::nullopt;
            char b[4] = {char(value >> 24), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF), char(value & 0xFF)};
            if (encoding == kCFStringEncodingUTF32LE)
                out.append({b[3], b[2], b[1], b[0]});
            else
                out.append(b, 4);
        }
        return out;
    case kCFStringEncodingNonLossyASCII:
        for (char16_t c : text) {
            if (c == u'\\') {
                out += "\\\\";
            } else if (c < 0x80) {
                out += char(c);
            } else {
                static const char digits[] = "0123456789abcdef";
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += digits[(c >> shift) & 0xF];
            }
        }
        return out;
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingWindowsLatin1:
        for (char16_t c : text) {
            auto byte = EncodeTableChar(c, encoding);
            if (!byte) {
                if (!loss_byte)
                    return std::nullopt;
                out += loss_byte;
                continue;
            }
            out += char(*byte);
        }
        return out;
    default:
        return std::nullopt;
    }
}

// With '?' as the loss byte, the UTF-8 path replaces each unpaired surrogate instead of returning
// std::nullopt. So for this encoding the empty-string fallback is never reached.
std::string Utf8FromUtf16(std::u16string_view text)
{
    return Encode(text, kCFStringEncodingUTF8, '?').value_or(std::string());
}

std::u16string Utf16FromUtf8Lossy(std::string_view text)
{
    // Strict UTF-8 is tried first, so valid input comes back exactly, minus any byte-order mark.
    // The Mac Roman decode below cannot fail, because every byte has a mapping.
    if (auto decoded = DecodeUtf8(text))
        return std::move(*decoded);
    // Not UTF-8: take it as Mac Roman, which decodes every byte.
    return *Decode(text, kCFStringEncodingMacRoman);
}

}
