/*
 * Checks that four-character codes pack big-endian, that Pascal strings compare case-insensitively
 * only when case sensitivity is off, and that the virtual clock counts 60 ticks per second while
 * Delay and StandinSleep advance it instead of waiting.
 */
#include "standin/core.h"

#include <gtest/gtest.h>

TEST(FourCharCodes, PackBigEndian)
{
    // The first character goes in the high byte: '3' is 0x33, 'd' 0x64, 'S' 0x53 and 'R' 0x52.
    EXPECT_EQ(FourCC("3dSR"), 0x33645352u);
    EXPECT_EQ(FourCharCode('ZPDT'), FourCC("ZPDT"));
    char text[5];
    standin::FourCCToText('3DET', text);
    EXPECT_STREQ(text, "3DET");
}

TEST(PascalStrings, EqualStringFoldsOnlyWhenAsked)
{
    // The leading byte is the length: 12 for a and b, 11 for c.
    const unsigned char a[] = "\x0CTrelvoHelper";
    const unsigned char b[] = "\x0Ctrelvohelper";
    const unsigned char c[] = "\x0BTrelvoHelpe";
    EXPECT_TRUE(EqualString(a, b, false, true));
    EXPECT_FALSE(EqualString(a, b, true, true));
    EXPECT_FALSE(EqualString(a, c, false, true));
    // Accented letters are not folded onto plain ones.
    const unsigned char e1[] = "\x01\x8E"; // Mac Roman e-acute
    const unsigned char e2[] = "\x01" "e";
    EXPECT_FALSE(EqualString(e1, e2, false, true));
}

TEST(Clock, VirtualClockMovesOnlyWhenAdvanced)
{
    standin::Clock::UseVirtual(true);
    UInt32 start = TickCount();
    standin::Clock::Advance(1.0);
    EXPECT_EQ(TickCount() - start, 60u);
    unsigned long after = 0;
    Delay(15, &after);
    EXPECT_EQ(after - start, 75u);
    EXPECT_EQ(StandinSleep(4), 0u);
    // Sleeping 4 s on the virtual clock returns 0 and adds 4 × 60 = 240 ticks to the earlier 75.
    EXPECT_EQ(TickCount() - start, 75u + 240u);
    standin::Clock::UseVirtual(false);
}
