/*
 * Checks qvx::BytesBubble's hex constructor and hex text, parsing hex digits in place, copying
 * bounded by the buffer's end, and deep copies made by construction and assignment.
 */
#include "BytesBubble.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BytesBubble, HexConstructorAndText)
{
    qvx::BytesBubble hex(0x1Aul, 4ul);
    ASSERT_EQ(hex.size(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hex.data()), 8), std::string("1a\0\0\0\0\0\0", 8));
    qvx::BytesBubble narrow(0x123456789ABCDEFul, 8ul);
    // Text longer than the buffer keeps its first `size` characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(narrow.data())), "12345678");

    const UInt8 bytes[] = {0x00, 0xAB};
    EXPECT_EQ(qvx::BytesBubble(bytes, 2).hexStr(), "00ab");
    EXPECT_EQ(qvx::BytesBubble(0ul).hexStr(), "");
}

TEST(BytesBubble, ParsesHexDigitsInPlace)
{
    // Five digits give two bytes: the trailing odd digit is left out of the size, and the bytes
    // after the two read zero.
    qvx::BytesBubble text("0aFF7", 5);
    text.parseCharsAsHexDigits();
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text.data()[0], 0x0A);
    EXPECT_EQ(text.data()[1], 0xFF);
    EXPECT_EQ(text.data()[2], 0);
    EXPECT_EQ(text.data()[3], 0);
}

TEST(BytesBubble, CopyStaysInsideAndAssignmentIsDeep)
{
    qvx::BytesBubble buffer(8ul);
    buffer.reset(8, nullptr);
    const char ten[] = "0123456789";
    // Copying 10 bytes at offset 6 into an 8-byte buffer keeps only the 2 that fit; data()[8]
    // staying 0 shows nothing went past the end.
    buffer.copy(ten, 10, 6);
    EXPECT_EQ(buffer.data()[6], '0');
    EXPECT_EQ(buffer.data()[7], '1');
    EXPECT_EQ(buffer.data()[8], 0);
    buffer.copy(ten, 3, 8); // at the end: nothing
    EXPECT_EQ(buffer.data()[8], 0);

    qvx::BytesBubble other = buffer;
    other.data()[0] = 'x';
    EXPECT_EQ(buffer.data()[0], 0);
    qvx::BytesBubble& same = other;
    // Assigning an object to itself must keep its contents.
    other = same;
    EXPECT_EQ(other.data()[0], 'x');
    buffer = other;
    EXPECT_EQ(buffer.hexStr(), other.hexStr());
}
