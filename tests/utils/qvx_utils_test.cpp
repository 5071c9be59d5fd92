/*
 * Checks the qvx text, conversion, byte-order and checksum helpers by pinning their exact outputs.
 * It covers trimming of narrow and wide strings, file names after separators, strict integer
 * parsing, and byte-per-character conversions among std::string, std::wstring and CF strings. It
 * also covers UTF-8 round trips of non-ASCII names, in-place byte swaps, CRC values and the text
 * made from framework exceptions. Each test stands alone, and the CF cases build strings from
 * UTF-8 through PPx::CFString and read them back with GetUTF8.
 */
#include "QvxUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

TEST(QvxText, TrimsSpacing)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // The wide expectation widens each byte into its own wchar_t, so both overloads see the same
    // characters; the tab-and-newline case shows that inner spaces are kept.
    for (auto c : {Case{"", ""}, Case{"   ", ""}, Case{"x", "x"}, Case{" x ", "x"}, Case{"\t a b\n", "a b"}}) {
        EXPECT_EQ(qvx::Trim(std::string(c.in)), c.out) << '"' << c.in << '"';
        std::wstring wide(c.in, c.in + std::strlen(c.in));
        std::wstring expected(c.out, c.out + std::strlen(c.out));
        EXPECT_EQ(qvx::Trim(wide), expected);
    }
}

TEST(QvxText, ExtractsFileNames)
{
    EXPECT_EQ(qvx::ExtractFilenameFromPath(L"a/b/c", L"/"), L"c");
    // A path ending in the separator yields an empty name, and a path with no separator comes back
    // whole.
    EXPECT_EQ(qvx::ExtractFilenameFromPath(L"a/b/", L"/"), L"");
    EXPECT_EQ(qvx::ExtractFilenameFromPath(L"abc", L"/"), L"abc");
    // The second argument is a set of separator characters, so either ':' or '/' can end the
    // directory part.
    EXPECT_EQ(qvx::ExtractFilenameFromPath(L"a:b/c", L":/"), L"c");
}

TEST(QvxText, ConvertToLongInsistsOnAWholeNumber)
{
    // Leading spaces are accepted, but trailing or inner characters, empty input and all-space
    // input throw domain_error.
    EXPECT_EQ(qvx::ConvertToLong(L" 42"), 42);
    EXPECT_EQ(qvx::ConvertToLong(L"-7"), -7);
    // Out-of-range input saturates instead of throwing: 99999999999 comes back as 2147483647, the
    // largest 32-bit signed value.
    EXPECT_EQ(qvx::ConvertToLong(L"99999999999"), 2147483647);
    for (const wchar_t* bad : {L"42x", L"4 2", L"", L" "})
        EXPECT_THROW(qvx::ConvertToLong(bad), std::domain_error) << '"' << bad << '"';
    try {
        qvx::ConvertToLong(L"42x");
    } catch (const std::domain_error& e) {
        // The message names the source and quotes the rejected text after the word "string".
        EXPECT_STREQ(e.what(),
            "Error at src/utils/QvxUtils: found invalid char while converting string 42x to long number.");
    }
}

TEST(QvxConvert, MapsBytesAndCharactersOneToOne)
{
    // Each byte becomes one wide character by sign extension, so 0xE9 turns into 0xFFFFFFE9; the
    // reverse keeps only the low byte, so 0x3042 becomes 0x42.
    EXPECT_EQ(qvx::Convert(std::string("\xE9"), qvx::kToWideString), std::wstring(1, wchar_t(0xFFFFFFE9)));
    EXPECT_EQ(qvx::Convert(std::wstring(L"A\x3042"), qvx::kToStdString), std::string("A\x42"));

    // Mac Roman 0x8E is "é": the CF string has one unit per byte, and converts back byte for byte.
    PPx::CFString cf = qvx::Convert(std::wstring(L"caf\x8E"), qvx::kToCFString);
    // GetUTF8 shows the last Mac Roman unit decoded as two UTF-8 bytes.
    EXPECT_EQ(cf.GetUTF8(), "caf\xC3\xA9");
    EXPECT_EQ(qvx::Convert(cf.UseRef(), qvx::kToStdString), std::string("caf\x8E"));
    EXPECT_EQ(qvx::Convert(cf.UseRef(), qvx::kToWideString), std::wstring(L"caf") + wchar_t(0xFFFFFF8E));
    // An empty wide string still yields a valid CF reference, while a null reference converts to
    // an empty std::string.
    EXPECT_TRUE(qvx::Convert(std::wstring(), qvx::kToCFString).IsValid());
    EXPECT_EQ(qvx::Convert(CFStringRef(nullptr), qvx::kToStdString), "");
    // A character outside the system encoding keeps its place.
    PPx::CFString kana("a\xE3\x81\x82" "b");
    // The replacement is a single '?' byte, so "a" and "b" stay on either side of it.
    EXPECT_EQ(qvx::Convert(kana.UseRef(), qvx::kToStdString), "a?b");

    std::wstring out = L"old";
    const UInt8 be[] = {0x00, 0x41, 0x30, 0x42};
    // The count is in 16-bit units: 0x00,0x41 becomes 0x41 and 0x30,0x42 becomes 0x3042. The
    // result 0 means success, and the earlier "old" content is replaced rather than appended to.
    EXPECT_EQ(qvx::ConvertUTF16BEToWstring(be, 2, out), 0);
    EXPECT_EQ(out, std::wstring(L"\x41\x3042"));
}

TEST(QvxConvert, CFToStdStringFailsWhenBytesExceedUnits)
{
    EXPECT_EQ(qvx::conv_string_CF2S(CFSTR("plain"), kCFStringEncodingUTF8), "plain");
    PPx::CFString accented("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(qvx::conv_string_CF2S(accented.UseRef(), kCFStringEncodingMacRoman), "\x8Et\x8E");
    // Three units that need five UTF-8 bytes make the conversion throw logic_error, while Mac
    // Roman fits each unit into one byte.
    EXPECT_THROW(qvx::conv_string_CF2S(accented.UseRef(), kCFStringEncodingUTF8), std::logic_error);
    EXPECT_EQ(qvx::conv_string_W2S(L"abc"), "abc");
    EXPECT_EQ(qvx::conv_string_S2W("abc"), L"abc");
    // A wide character that is no Unicode character ends the text.
    EXPECT_EQ(qvx::conv_string_W2S(std::wstring(L"ab") + wchar_t(-115) + L"z"), "ab");
    // Both C library conversions end at an embedded NUL.
    EXPECT_EQ(qvx::conv_string_W2S(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(qvx::conv_string_S2W(std::string("ab\0cd", 5)), L"ab");
}

// Names and paths are UTF-8 whatever the process locale; every character survives both ways.
TEST(QvxConvertNonAscii, NamesKeepEveryCharacter)
{
    // Each pair is the same name as wide characters and as UTF-8 bytes; the last one holds a
    // character above 16 bits that takes four UTF-8 bytes.
    const std::pair<std::wstring, std::string> names[] = {
        { L"jos\xE9", "jos\xC3\xA9" },
        { L"Aper\xE7u", "Aper\xC3\xA7u" },
        { L"R\xE9glages", "R\xC3\xA9glages" },
        { L"fl\xE8" L"che.png", "fl\xC3\xA8" "che.png" },
        { L"\x3042z", "\xE3\x81\x82z" },
        { std::wstring(L"x") + wchar_t(0x1F600), "x\xF0\x9F\x98\x80" },
    };
    for (const auto& [wide, utf8] : names) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(qvx::conv_string_W2S(wide), utf8);
        EXPECT_EQ(qvx::conv_string_S2W(utf8), wide);
        // The CF leg goes UTF-8 in and wide out, then wide in and UTF-8 out, so all four
        // converters are checked against one pair.
        const PPx::CFString cf(utf8);
        EXPECT_EQ(qvx::WideFromCF(cf.UseRef()), wide);
        EXPECT_EQ(qvx::CFFromWide(wide).GetUTF8(), utf8);
    }
    // Bytes that are no UTF-8 end the text: a stray continuation, a cut sequence, an overlong form,
    // an encoded surrogate.
    for (const char* bad : { "ab\x80z", "ab\xC3", "ab\xC0\xAFz", "ab\xED\xA0\x80z", "ab\xFFz" })
        EXPECT_EQ(qvx::conv_string_S2W(bad), L"ab") << bad;
    EXPECT_EQ(qvx::WideFromCF(nullptr), L"");
}

TEST(QvxBytes, SwapsAndChecksums)
{
    UInt8 bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The count is in 4-byte groups: two groups reverse bytes 0–3 and bytes 4–7 in place.
    qvx::swap32(bytes, 2);
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 8), (std::vector<UInt8>{4, 3, 2, 1, 8, 7, 6, 5}));
    // A count of 0 leaves the buffer alone; a count of 1 then swaps only the first pair, turning
    // 4,3 into 3,4.
    qvx::swap16(bytes, 0);
    EXPECT_EQ(bytes[0], 4);
    qvx::swap16(bytes, 1);
    EXPECT_EQ(bytes[0], 3);

    qvx::CRC crc;
    // Empty input and a null pointer both give 0, whatever length is passed.
    EXPECT_EQ(crc.getCRC("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc.getCRC("", 0), 0u);
    EXPECT_EQ(crc.getCRC(static_cast<const void*>(nullptr), 5), 0u);
    const UInt8 wideBytes[] = {0, 0, 0, 'A', 0, 0, 0x30, 0x42};
    const wchar_t wide[] = {L'A', wchar_t(0x3042)};
    // A wide string is checksummed as 4 big-endian bytes per character, so it matches the CRC of
    // the explicit byte array.
    EXPECT_EQ(crc.getCRC(wide, 2), crc.getCRC(wideBytes, 8));
    EXPECT_EQ(crc.getCRC(static_cast<const wchar_t*>(nullptr), 1), 0u);
}

TEST(QvxText, StringValueOfFrameworkExceptions)
{
    PPx::RuntimeError nil('cfnr', "Nil CF reference");
    // The result is the message, then "; FourCharCode=" with the code as a decimal number, then a
    // closing semicolon.
    EXPECT_EQ(qvx::stringValue(nil), "Nil CF reference; FourCharCode=1667657330;");
    PPx::OSError broken(-43, "\xFF\xFE bad");
    // The code -43 prints as an unsigned 32-bit value, 4294967296 - 43 = 4294967253, and the
    // message contributes nothing before the first semicolon.
    EXPECT_EQ(qvx::stringValue(broken), "; FourCharCode=4294967253;");
}
