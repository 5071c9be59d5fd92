#pragma once
// Text conversions, trimming, number parsing, byte swapping and CRC-32 shared by every deliverable.

#include <standin/cf.h>
#include <standin/ppx.h>

#include <string>

extern const char* const kOurProductName;

namespace qvx {

// Null constants whose types pick the result of Convert.
inline constexpr const std::string* kToStdString = nullptr;
inline constexpr const std::wstring* kToWideString = nullptr;
inline constexpr const PPx::CFString* kToCFString = nullptr;

// One byte to one wide character, sign-extended.
std::wstring Convert(const std::string& text, const std::wstring* resultType);
// Each wide character's low 8 bits.
std::string Convert(const std::wstring& text, const std::string* resultType);
// Narrowed, then decoded in the system encoding up to the first zero byte.
PPx::CFString Convert(const std::wstring& text, const PPx::CFString* resultType);
// Encoded in the system encoding into exactly as many bytes as the string has UTF-16 units.
std::string Convert(CFStringRef text, const std::string* resultType);
std::wstring Convert(CFStringRef text, const std::wstring* resultType);

// Wide text and UTF-8 (the file system's form of names), whatever the process locale; a NUL or a
// character that cannot be converted ends the result.
std::string conv_string_W2S(const std::wstring& text);
std::wstring conv_string_S2W(const std::string& text);
// Unicode both ways, for paths and names: every character is kept.
std::wstring WideFromCF(CFStringRef text);
PPx::CFString CFFromWide(const std::wstring& text);
// Throws std::logic_error when the text needs more bytes than it has UTF-16 units or cannot be encoded.
std::string conv_string_CF2S(CFStringRef text, CFStringEncoding encoding);
int ConvertUTF16BEToWstring(const UInt8* bytes, unsigned long unitCount, std::wstring& out);

template <class Char>
std::basic_string<Char> Trim(const std::basic_string<Char>& text);

std::wstring ExtractFilenameFromPath(const std::wstring& path, const std::wstring& separators);
// A whole decimal number (leading spaces and a sign allowed); anything else throws std::domain_error.
// The result keeps the 32-bit range of the original platform's long.
long ConvertToLong(const std::wstring& text);
// The exception's reason followed by "; FourCharCode=<code>;".
std::string stringValue(const PPx::Exception& exception);

void swap16(void* bytes, unsigned long count);
void swap32(void* bytes, unsigned long count);

// CRC-32 of IEEE 802.3: reflected polynomial 0xEDB88320, initial value and final complement.
class CRC {
public:
    CRC();
    UInt32 getCRC(const void* bytes, unsigned long count) const;
    // Over count wide characters, each taken as four bytes, most significant first.
    UInt32 getCRC(const wchar_t* chars, unsigned long count) const;

private:
    UInt32 m_table[256];
};

}
