#include "standin/toolkit.h"

#include <gtest/gtest.h>

namespace {

TEST(ThemeText, FixedFontMeasuresByCharacterCount)
{
    const int charWidth = standin::toolkit::ThemeCharWidth(kThemeViewsFont);
    ASSERT_GT(charWidth, 0);
    Point size { 0, 0 };
    ASSERT_EQ(GetThemeTextDimensions(CFSTR("abcd"), kThemeSmallSystemFont, kThemeStateActive, false, &size, nullptr), noErr);
    const int width4 = size.h;
    GetThemeTextDimensions(CFSTR("abcdefgh"), kThemeSmallSystemFont, kThemeStateActive, false, &size, nullptr);
    EXPECT_NEAR(size.h, 2 * width4, 1);
    EXPECT_EQ(size.v, standin::toolkit::ThemeLineHeight(kThemeSmallSystemFont));

    // Wrapping breaks at spaces to the width.
    size = Point { 0, SInt16(width4 + 2) };
    GetThemeTextDimensions(CFSTR("abcd efgh ijkl"), kThemeSmallSystemFont, kThemeStateActive, true, &size, nullptr);
    EXPECT_EQ(size.v, 3 * standin::toolkit::ThemeLineHeight(kThemeSmallSystemFont));
}

TEST(ThemeText, TruncationFitsTheWidthWithAnEllipsis)
{
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, CFSTR("Brush diameter"));
    const SInt16 limit = SInt16(standin::toolkit::ThemeCharWidth(kThemeSmallSystemFont) * 6);
    Boolean truncated = false;
    TruncateThemeText(text, kThemeSmallSystemFont, kThemeStateActive, limit, truncEnd, &truncated);
    EXPECT_TRUE(truncated);
    Point size { 0, 0 };
    GetThemeTextDimensions(text, kThemeSmallSystemFont, kThemeStateActive, false, &size, nullptr);
    EXPECT_LE(size.h, limit);
    EXPECT_EQ(CFStringGetCharacterAtIndex(text, CFStringGetLength(text) - 1), 0x2026);

    TruncateThemeText(text, kThemeSmallSystemFont, kThemeStateActive, 500, truncEnd, &truncated);
    EXPECT_FALSE(truncated);
    CFRelease(text);
}

TEST(ThemeText, DrawTextBoxPutsPixelsWhereTheJustificationSays)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 100, 20, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    CGContextTranslateCTM(context, 0, 20);
    CGContextScaleCTM(context, 1, -1); // flipped, as drawing handlers get it
    const Rect box { 0, 0, 20, 100 };
    ASSERT_EQ(DrawThemeTextBox(CFSTR("MMM"), kThemeSmallSystemFont, kThemeStateActive, false, &box, teFlushRight, context), noErr);
    CGImageRef image = CGBitmapContextCreateImage(context);
    auto inkIn = [&](int x0, int x1) {
        for (int y = 0; y < 20; ++y)
            for (int x = x0; x < x1; ++x)
                if (standin::graphics::PixelAt(image, x, y) >> 24)
                    return true;
        return false;
    };
    EXPECT_FALSE(inkIn(0, 60));
    EXPECT_TRUE(inkIn(75, 100));
    CGImageRelease(image);
    CGContextRelease(context);
}

TEST(ThemeMetrics, MenuMarkColumnIsKnownAndUnknownMetricsFail)
{
    SInt32 value = 0;
    EXPECT_EQ(GetThemeMetric(kThemeMetricMenuMarkColumnWidth, &value), noErr);
    EXPECT_GT(value, 0);
    EXPECT_EQ(GetThemeMetric(9999, &value), paramErr);
}

}
