#include <standin/cf.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(CFStringRef s)
{
    return standin::cf::ToUtf8(s);
}

}

TEST(CFStrings, NullAndEmptyAreDistinct)
{
    CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(CFStringGetLength(empty), 0);
    // A null C string gives a null string, while "" gives a valid string of length 0.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
    CFRelease(empty);
    // The same CFSTR literal yields the same pointer both times.
    EXPECT_EQ(CFSTR("same"), CFSTR("same"));
}

TEST(CFStrings, DecodesAndEncodesUtf8AndMacRoman)
{
    // "é" is 0xC3 0xA9 in UTF-8 and 0x8E in Mac Roman.
    CFStringRef fromUtf8 = CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingUTF8);
    CFStringRef fromRoman = CFStringCreateWithCString(nullptr, "caf\x8E", kCFStringEncodingMacRoman);
    ASSERT_TRUE(fromUtf8 && fromRoman);
    EXPECT_TRUE(CFEqual(fromUtf8, fromRoman));
    // The length counts UTF-16 units, so "caf" plus é is 4.
    EXPECT_EQ(CFStringGetLength(fromUtf8), 4);
    EXPECT_EQ(CFStringGetCharacterAtIndex(fromUtf8, 3), 0x00E9);

    char buffer[8];
    // The 8-byte buffer holds the four Mac Roman bytes plus the terminator.
    ASSERT_TRUE(CFStringGetCString(fromUtf8, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "caf\x8E");
    // Five UTF-8 bytes plus the terminator do not fit in five.
    EXPECT_FALSE(CFStringGetCString(fromUtf8, buffer, 5, kCFStringEncodingUTF8));
    // Six bytes fit the five UTF-8 bytes plus the terminator exactly.
    EXPECT_TRUE(CFStringGetCString(fromUtf8, buffer, 6, kCFStringEncodingUTF8));
    // No direct pointer is offered here, so a caller must fall back to GetCString.
    EXPECT_EQ(CFStringGetCStringPtr(fromUtf8, kCFStringEncodingUTF8), nullptr);

    // Undecodable bytes give null; a character outside the encoding fails GetCString.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xC3(", kCFStringEncodingUTF8), nullptr);
    // 0x80 is outside ASCII, so creation fails.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\x80", kCFStringEncodingASCII), nullptr);
    CFStringRef kana = CFStringCreateWithCString(nullptr, "\xE3\x81\x82", kCFStringEncodingUTF8);
    // The three-byte UTF-8 character in kana has no Mac Roman form.
    EXPECT_FALSE(CFStringGetCString(kana, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    UInt8 bytes[4] = {};
    CFIndex used = 0;
    // With '?' as the loss byte, the one character converts to '?' and the call returns 1
    // converted character.
    EXPECT_EQ(CFStringGetBytes(kana, CFRangeMake(0, 1), kCFStringEncodingMacRoman, '?', false, bytes, 4, &used), 1);
    EXPECT_EQ(bytes[0], '?');
    for (CFTypeRef r : {CFTypeRef(fromUtf8), CFTypeRef(fromRoman), CFTypeRef(kana)})
        CFRelease(r);
}

TEST(CFStrings, ComparesWithOptions)
{
    struct Case {
        const char* a;
        const char* b;
        CFStringCompareFlags flags;
        CFComparisonResult expected;
    };
    // A plain comparison goes by code unit, so "abc" sorts after "ABC". A shorter prefix sorts
    // first. Case-insensitive "Item 2" against "item 10" compares '2' with '1' and comes out
    // greater.
    const Case cases[] = {
        {"abc", "abc", 0, kCFCompareEqualTo},
        {"abc", "ABC", 0, kCFCompareGreaterThan},
        {"abc", "ABC", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0x31, kCFCompareEqualTo},
        {"Item 2", "item 10", 65, kCFCompareLessThan},
        {"Item 2", "item 10", kCFCompareCaseInsensitive, kCFCompareGreaterThan},
        {"ab", "abc", 0, kCFCompareLessThan},
    };
    for (auto& c : cases) {
        CFStringRef a = CFStringCreateWithCString(nullptr, c.a, kCFStringEncodingUTF8);
        CFStringRef b = CFStringCreateWithCString(nullptr, c.b, kCFStringEncodingUTF8);
        EXPECT_EQ(CFStringCompare(a, b, c.flags), c.expected) << c.a << " vs " << c.b;
        CFRelease(a);
        CFRelease(b);
    }
}

TEST(CFStrings, FindsAndSplits)
{
    CFStringRef path = CFSTR("/Apps/My Trelvo orbimenu Helper.app");
    CFRange found;
    // The match starts after the nine characters of "/Apps/My " and spans the 15 characters of the
    // two words.
    ASSERT_TRUE(CFStringFindWithOptions(path, CFSTR("TRELVO ORBIMENU"), CFRangeMake(0, CFStringGetLength(path)), 0x31,
        &found));
    EXPECT_EQ(found.location, 9);
    EXPECT_EQ(found.length, 15);
    // Without flags the search is case-sensitive, so the upper-case word is not found.
    EXPECT_FALSE(CFStringFindWithOptions(path, CFSTR("TRELVO"), CFRangeMake(0, CFStringGetLength(path)), 0, &found));
    // A backwards search finds the last '/', at index 5.
    EXPECT_EQ(CFStringFind(path, CFSTR("/"), kCFCompareBackwards).location, 5);

    CFArrayRef parts = CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("Trelvo orbimenu-2"), CFSTR("-"));
    ASSERT_EQ(CFArrayGetCount(parts), 2);
    EXPECT_EQ(Utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(parts, 1))), "2");
    CFRelease(parts);
    // With no separator in the string, the result is a one-element array.
    parts = CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("plain"), CFSTR("-"));
    EXPECT_EQ(CFArrayGetCount(parts), 1);
    CFRelease(parts);
}

TEST(CFStrings, FormatsPrintfAndObjects)
{
    // %5.2f pads 3.14159 to " 3.14", %x prints 255 as "ff", and %% yields a literal "%".
    CFStringRef s = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Port %d|%@-%@|%5.2f|%s|%x|%ld%%"), 5539,
        CFSTR("Trelvo orbimenu Helper"), CFSTR("2"), 3.14159, "c", 255u, 12L);
    EXPECT_EQ(Utf8(s), "Port 5539|Trelvo orbimenu Helper-2| 3.14|c|ff|12%");
    CFRelease(s);
}

TEST(CFStrings, ParsesNumbersAndEditsMutableStrings)
{
    // Leading spaces are skipped and parsing stops at the first non-digit. No digits gives 0, and
    // an overflowing value clamps to INT32_MAX.
    EXPECT_EQ(CFStringGetIntValue(CFSTR("  -42abc")), -42);
    EXPECT_EQ(CFStringGetIntValue(CFSTR("x1")), 0);
    EXPECT_EQ(CFStringGetIntValue(CFSTR("99999999999")), INT32_MAX);
    EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(CFSTR("2.5s")), 2.5);

    // The expected result keeps ß unchanged while the other letters go upper case, after the
    // spaces are trimmed.
    CFMutableStringRef m = CFStringCreateMutableCopy(nullptr, 0, CFSTR("  stra\xC3\x9F" "e  "));
    CFStringTrimWhitespace(m);
    CFStringUppercase(m, nullptr);
    CFStringAppendCString(m, "!", kCFStringEncodingASCII);
    EXPECT_EQ(Utf8(m), "STRA\xC3\x9F" "E!");
    CFRelease(m);
    // The four characters of the multi-character constant come back as the string "abcd".
    CFStringRef type = CreateTypeStringWithOSType('abcd');
    EXPECT_EQ(Utf8(type), "abcd");
    CFRelease(type);
}
