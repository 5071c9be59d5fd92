/*
 * Checks the toolkit's theme services against its own metrics: text measured from ThemeCharWidth
 * and ThemeLineHeight, truncation, justified drawing, named metrics and colours, the list-view
 * inset, and check-box and disclosure-triangle drawing probed pixel by pixel. Expected sizes are
 * written in characters and lines and multiplied out, so they hold whatever the font metrics are.
 * Drawing tests make a bitmap context, render into it, snapshot it as an image and read pixels
 * through PixelAt, with alpha in the top byte and red, green and blue below it.
 */
#include "standin/cf/string.h"
#include "standin/toolkit.h"

#include <gtest/gtest.h>

namespace {

TEST(ThemeText, FixedFontMeasuresByCharacterCount)
{
    // This only requires that some width is known. The measurements below use the small system
    // font and compare against its own four-character width.
    const int charWidth = standin::toolkit::ThemeCharWidth(kThemeViewsFont);
    ASSERT_GT(charWidth, 0);
    Point size { 0, 0 };
    ASSERT_EQ(GetThemeTextDimensions(CFSTR("abcd"), kThemeSmallSystemFont, kThemeStateActive, false, &size, nullptr), noErr);
    const int width4 = size.h;
    GetThemeTextDimensions(CFSTR("abcdefgh"), kThemeSmallSystemFont, kThemeStateActive, false, &size, nullptr);
    // Eight characters measure twice four, within one point of rounding. Unwrapped text on one
    // line is exactly one line height tall.
    EXPECT_NEAR(size.h, 2 * width4, 1);
    EXPECT_EQ(size.v, standin::toolkit::ThemeLineHeight(kThemeSmallSystemFont));

    // Wrapping breaks at spaces to the width.
    size = Point { 0, SInt16(width4 + 2) };
    // Point holds v then h, so the h set above is the wrapping width. Four characters plus two
    // points fits one word but not "abcd efgh", so the three words take three lines.
    GetThemeTextDimensions(CFSTR("abcd efgh ijkl"), kThemeSmallSystemFont, kThemeStateActive, true, &size, nullptr);
    EXPECT_EQ(size.v, 3 * standin::toolkit::ThemeLineHeight(kThemeSmallSystemFont));
}

// Text as a person reads it: line breaks break lines, tabs go to the next stop of four, other control
// characters show as spaces, and a wrapped word longer than the width is broken, not cut.
TEST(ThemeText, BreaksTabsAndLongWordsLayOutReadably)
{
    const int line = standin::toolkit::ThemeLineHeight(kThemeSmallSystemFont);
    const int w = standin::toolkit::ThemeCharWidth(kThemeSmallSystemFont);
    // Each case gives the wrap width, the expected width and the line count in characters and
    // lines; the loop scales them by w and line.
    struct Case {
        CFStringRef text;
        bool wrap;
        int width; // in characters
        int shownWidth;
        int lines;
    } cases[] = {
        { CFSTR("one\ntwo\r\nthree\rfour"), false, 0, 5, 4 },
        { CFSTR("NAME:Ann\tMAIL:a@b"), false, 0, 20, 1 },
        { CFSTR("a\x1F" "b"), false, 0, 3, 1 },
        { CFSTR("NAME:Ann\tMAIL:ann@example.org"), true, 10, 10, 3 },
    };
    // Worked cases: the breaks \n, \r\n and \r give four lines (\r\n counting once), the widest
    // being "three" at 5. "NAME:Ann" is 8 characters, the tab moves to column 12, and "MAIL:a@b"
    // adds 8 for 20. \x1F shows as one space between a and b; the literal is split so the b is not
    // read into the hex escape. At width 10 the 20-character address part breaks into two full
    // lines under the first line, giving 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(standin::cf::ToUtf8(c.text));
        // h carries the wrap width. For unwrapped cases it is 0, yet the measured width still
        // comes out at the text's full width.
        Point size { 0, SInt16(c.width * w) };
        ASSERT_EQ(GetThemeTextDimensions(c.text, kThemeSmallSystemFont, kThemeStateActive, c.wrap, &size, nullptr), noErr);
        EXPECT_EQ(size.h, c.shownWidth * w);
        EXPECT_EQ(size.v, c.lines * line);
    }
}

TEST(ThemeText, TruncationFitsTheWidthWithAnEllipsis)
{
    // A mutable copy, because TruncateThemeText rewrites the string in place and the same string
    // is measured afterwards.
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, CFSTR("Brush diameter"));
    // Six characters of room for the 14 of "Brush diameter" forces shortening. The result,
    // ellipsis included, must measure within the limit and end in U+2026.
    const SInt16 limit = SInt16(standin::toolkit::ThemeCharWidth(kThemeSmallSystemFont) * 6);
    Boolean truncated = false;
    TruncateThemeText(text, kThemeSmallSystemFont, kThemeStateActive, limit, truncEnd, &truncated);
    EXPECT_TRUE(truncated);
    Point size { 0, 0 };
    GetThemeTextDimensions(text, kThemeSmallSystemFont, kThemeStateActive, false, &size, nullptr);
    EXPECT_LE(size.h, limit);
    EXPECT_EQ(CFStringGetCharacterAtIndex(text, CFStringGetLength(text) - 1), 0x2026);

    // The already-shortened text fits in 500 points, so nothing is cut and truncated comes back
    // false.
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
    // Three characters flush right in a 100-point box: no ink may fall in the first 60 columns,
    // and some must fall in columns 75..99.
    ASSERT_EQ(DrawThemeTextBox(CFSTR("MMM"), kThemeSmallSystemFont, kThemeStateActive, false, &box, teFlushRight, context), noErr);
    CGImageRef image = CGBitmapContextCreateImage(context);
    // Any pixel with a nonzero top byte counts as ink; the scan stops at the first one.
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
    // The mark-column width is a known metric with a positive value. An unrecognised selector such
    // as 9999 is refused with paramErr.
    EXPECT_EQ(GetThemeMetric(kThemeMetricMenuMarkColumnWidth, &value), noErr);
    EXPECT_GT(value, 0);
    EXPECT_EQ(GetThemeMetric(9999, &value), paramErr);
}

TEST(ThemeMetrics, ListTextColourIsTheSameAsComponentsAndAsFill)
{
    RGBColor colour {};
    // The list-view text colour is fetched, and a 4 x 4 bitmap is then filled with what
    // HIThemeSetTextFill sets for the same colour. The middle pixel must be opaque, and each 8-bit
    // channel must equal the high byte of the matching 16-bit RGBColor channel.
    ASSERT_EQ(GetThemeTextColor(kThemeTextColorListView, 32, true, &colour), noErr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    ASSERT_EQ(HIThemeSetTextFill(kThemeTextColorListView, nullptr, context, kHIThemeOrientationNormal), noErr);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 4));
    CGImageRef image = CGBitmapContextCreateImage(context);
    const UInt32 pixel = standin::graphics::PixelAt(image, 1, 1);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_EQ((pixel >> 16) & 0xFF, colour.red >> 8u);
    EXPECT_EQ((pixel >> 8) & 0xFF, colour.green >> 8u);
    EXPECT_EQ(pixel & 0xFF, colour.blue >> 8u);
    EXPECT_NE(colour.red | colour.green | colour.blue, 0) << "not the context's default black";
    CGImageRelease(image);

    // An unknown colour id and a null context are both refused. The context is released only after
    // the calls that pass it.
    EXPECT_EQ(GetThemeTextColor(21, 32, true, &colour), paramErr);
    EXPECT_EQ(HIThemeSetTextFill(21, nullptr, context, kHIThemeOrientationNormal), paramErr);
    EXPECT_EQ(HIThemeSetTextFill(kThemeTextColorListView, nullptr, nullptr, kHIThemeOrientationNormal), paramErr);
    CGContextRelease(context);
}

TEST(ThemeMetrics, ListCellContentInsetIsTwelve)
{
    const Rect bounds { 0, 0, 100, 100 };
    ControlRef list = nullptr;
    ASSERT_EQ(CreateDataBrowserControl(nullptr, &bounds, kDataBrowserListView, &list), noErr);
    float inset = 0;
    Boolean usingDefault = false;
    // A fresh list view reports 12 with usingDefault set. Another selector gives paramErr, and a
    // null control gives errUnknownControl.
    EXPECT_EQ(DataBrowserGetMetric(list, kDataBrowserMetricCellContentInset, &usingDefault, &inset), noErr);
    EXPECT_EQ(inset, 12.0f);
    EXPECT_TRUE(usingDefault);
    EXPECT_EQ(DataBrowserGetMetric(list, 2, &usingDefault, &inset), paramErr);
    EXPECT_EQ(DataBrowserGetMetric(nullptr, kDataBrowserMetricCellContentInset, &usingDefault, &inset), errUnknownControl);
    DisposeControl(list);
}

}

namespace {

// Draws one theme button into a flipped 40 x 20 bitmap and answers the picture.
CGImageRef DrawButton(ThemeButtonKind kind, ThemeButtonValue value, ThemeDrawState state, OSStatus* status)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 40, 20, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    CGContextTranslateCTM(context, 0, 20);
    CGContextScaleCTM(context, 1, -1);
    // The draw info starts zeroed, then gets kind, value and state. Disclosure triangles draw only
    // their indicator; every other kind gets no adornment.
    HIThemeButtonDrawInfo info {};
    info.state = state;
    info.kind = kind;
    info.value = value;
    info.adornment = kind == kThemeDisclosureButton ? kThemeAdornmentDrawIndicatorOnly : kThemeAdornmentNone;
    // The button occupies (2, 2), 30 x 16, inside the 40 x 20 bitmap, the same rectangle the
    // check-box probe points are computed from.
    const HIRect bounds = CGRectMake(2, 2, 30, 16);
    *status = HIThemeDrawButton(&bounds, &info, context, kHIThemeOrientationNormal, nullptr);
    // The caller owns the returned image. status carries HIThemeDrawButton's answer, and an image
    // is returned even when drawing failed.
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return image;
}

// Reads the pixel at a CGPoint, with the coordinates truncated to whole pixels.
UInt32 At(CGImageRef image, CGPoint point) { return standin::graphics::PixelAt(image, std::size_t(point.x), std::size_t(point.y)); }

}

TEST(ThemeButtons, CheckBoxValuesAndStatesShowInTheirColours)
{
    using namespace standin::toolkit;
    // Probe points come from the toolkit for a check box in DrawButton's rectangle: the centre,
    // just above the centre, the face, and the box origin on the frame.
    const auto points = CheckBoxPointsIn(CGRectMake(2, 2, 30, 16));
    // Expected colour at each probe. Mixed marks the centre but not above it, pressed turns the
    // whole face the pressed colour, and inactive keeps the mark and changes only the face.
    struct Case {
        ThemeButtonValue value;
        ThemeDrawState state;
        UInt32 centre, above, face;
    } cases[] = {
        { kThemeButtonOff, kThemeStateActive, kCheckBoxFaceColour, kCheckBoxFaceColour, kCheckBoxFaceColour },
        { kThemeButtonOn, kThemeStateActive, kCheckBoxMarkColour, kCheckBoxMarkColour, kCheckBoxFaceColour },
        { kThemeButtonMixed, kThemeStateActive, kCheckBoxMarkColour, kCheckBoxFaceColour, kCheckBoxFaceColour },
        { kThemeButtonOff, kThemeStatePressed, kCheckBoxPressedFaceColour, kCheckBoxPressedFaceColour,
            kCheckBoxPressedFaceColour },
        { kThemeButtonOn, kThemeStateInactive, kCheckBoxMarkColour, kCheckBoxMarkColour, kCheckBoxInactiveFaceColour },
    };
    // Clears the toolkit's record of drawn buttons so it holds exactly the five drawn below, in
    // order; index 3 is the pressed case.
    ClearThemeButtonsDrawn();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in state " + std::to_string(c.state));
        OSStatus status = paramErr;
        CGImageRef image = DrawButton(kThemeCheckBox, c.value, c.state, &status);
        EXPECT_EQ(status, noErr);
        EXPECT_EQ(At(image, points.centre), c.centre);
        EXPECT_EQ(At(image, points.aboveCentre), c.above);
        EXPECT_EQ(At(image, points.face), c.face);
        // The box origin shows the frame colour for every value and state.
        EXPECT_EQ(At(image, points.box.origin), kCheckBoxFrameColour);
        CGImageRelease(image);
    }
    ASSERT_EQ(ThemeButtonsDrawn().size(), std::size(cases));
    EXPECT_EQ(ThemeButtonsDrawn()[3].state, ThemeDrawState(kThemeStatePressed));
}

TEST(ThemeButtons, DisclosureTrianglesPointRightOrDownAndOtherKindsFail)
{
    OSStatus status = paramErr;
    // Right: ink down the left edge's middle rows, none at the bottom left; down: the top row wide.
    CGImageRef right = DrawButton(kThemeDisclosureButton, kThemeDisclosureRight, kThemeStateActive, &status);
    EXPECT_EQ(status, noErr);
    CGImageRef down = DrawButton(kThemeDisclosureButton, kThemeDisclosureDown, kThemeStateActive, &status);
    // In the flipped 40 x 20 bitmap, a right-pointing triangle inks (4, 10) but leaves (10, 6)
    // clear, while a down-pointing one covers (10, 6).
    const CGPoint topRight = CGPointMake(10, 6);
    const CGPoint middleLeft = CGPointMake(4, 10);
    EXPECT_EQ(At(right, middleLeft), standin::toolkit::kDisclosureTriangleColour);
    EXPECT_EQ(At(right, topRight) >> 24, 0u);
    EXPECT_EQ(At(down, topRight), standin::toolkit::kDisclosureTriangleColour);
    CGImageRelease(right);
    CGImageRelease(down);
    // Kind 3 is refused with paramErr; the image is still made and must still be released.
    CGImageRef none = DrawButton(3, 0, kThemeStateActive, &status);
    EXPECT_EQ(status, paramErr);
    CGImageRelease(none);
}
