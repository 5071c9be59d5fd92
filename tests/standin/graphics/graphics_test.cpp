/*
 * Checks images and bitmap contexts. PNG files keep their pixels through a round trip, images act
 * as reference-counted CoreFoundation objects, and drawing stays upright in both y-up and flipped
 * contexts. It also checks the pixels left by fills, clears, global alpha and masks. Pictures are
 * built from 32-bit pixels with CreateImageFromPixels and read back with PixelAt, whose value
 * holds alpha in the top byte and then red, green and blue, as kRed and kBlue show. LiveImageCount
 * and LiveContextCount confirm that every created object was released. Rectangle geometry is
 * checked to be half-open.
 */
#include "standin/graphics.h"
#include "standin/cf.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

constexpr UInt32 kRed = 0xFFFF0000;
constexpr UInt32 kBlue = 0xFF0000FF;

// A 2 x 2 picture, red on top and blue below, so orientation mistakes show.
CGImageRef MakeRedOverBlue()
{
    // The first two pixels form row 0, the top row, so PixelAt(x, 0) is red and PixelAt(x, 1) is
    // blue.
    const UInt32 pixels[] = { kRed, kRed, kBlue, kBlue };
    return standin::graphics::CreateImageFromPixels(2, 2, pixels);
}

CGContextRef MakeContext(std::size_t width, std::size_t height, void* data = nullptr,
    CGBitmapInfo info = kCGImageAlphaPremultipliedFirst)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Without a caller buffer the row stride is passed as 0 so the context picks it and owns its
    // memory; with a buffer the stride is width * 4 bytes, one 32-bit pixel per column.
    CGContextRef context = CGBitmapContextCreate(data, width, height, 8, data ? width * 4 : 0, space, info);
    CGColorSpaceRelease(space);
    return context;
}

TEST(Graphics, PngRoundTripThroughAFileKeepsPixels)
{
    trelvo::test::TempEnvironment env;
    const auto path = (env.root() / "picture.png").string();
    CGImageRef image = MakeRedOverBlue();
    ASSERT_TRUE(standin::graphics::WritePNGFile(image, path.c_str()));
    CGImageRelease(image);

    CGImageRef loaded = standin::graphics::LoadPNGFile(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(CGImageGetWidth(loaded), 2u);
    // One pixel is read from each row, so rows swapped on the way through the file would show.
    EXPECT_EQ(standin::graphics::PixelAt(loaded, 1, 0), kRed);
    EXPECT_EQ(standin::graphics::PixelAt(loaded, 0, 1), kBlue);
    CGImageRelease(loaded);
}

TEST(Graphics, ImagesAreCoreFoundationObjects)
{
    CGImageRef image = MakeRedOverBlue();
    EXPECT_EQ(CFGetTypeID(image), CGImageGetTypeID());
    // The extra CFRetain keeps the image alive after CGImageRelease, so it is still usable; the
    // final CFRelease drops the last reference and the live count returns to 0.
    CFRetain(image);
    CGImageRelease(image);
    EXPECT_EQ(CGImageGetWidth(image), 2u);
    CFRelease(image);
    EXPECT_EQ(standin::graphics::LiveImageCount(), 0u);
}

TEST(Graphics, DamagedOrMissingPngGivesNull)
{
    trelvo::test::TempEnvironment env;
    const auto path = (env.root() / "broken.png").string();
    // The file starts with a valid PNG signature and then holds junk, so loading must fail on the
    // content and not just on the signature.
    std::ofstream(path) << "\x89PNG\r\n\x1a\n but not really";
    EXPECT_EQ(standin::graphics::LoadPNGFile(path.c_str()), nullptr);
    EXPECT_EQ(standin::graphics::LoadPNGFile((env.root() / "absent.png").c_str()), nullptr);
    EXPECT_EQ(CGImageCreateWithPNGDataProvider(nullptr, nullptr, false, kCGRenderingIntentDefault), nullptr);
}

TEST(Graphics, DrawImageIsRightSideUpInYUpAndFlippedContexts)
{
    CGImageRef image = MakeRedOverBlue();
    // y-up bitmap context: CGContextDrawImage keeps the picture upright.
    CGContextRef upright = MakeContext(2, 2);
    CGContextDrawImage(upright, CGRectMake(0, 0, 2, 2), image);
    CGImageRef drawn = CGBitmapContextCreateImage(upright);
    // With no transform, red still reads back in row 0 of the context's image, so the picture was
    // not turned upside down.
    EXPECT_EQ(standin::graphics::PixelAt(drawn, 0, 0), kRed);
    EXPECT_EQ(standin::graphics::PixelAt(drawn, 0, 1), kBlue);
    CGImageRelease(drawn);

    // The code's own flip (y-down) with HIViewDrawCGImage is upright as well.
    CGContextRef flipped = MakeContext(2, 2);
    // Translating by the height and scaling y by -1 puts the origin at the top left;
    // HIViewDrawCGImage must allow for this flip so that red still lands in row 0.
    CGContextTranslateCTM(flipped, 0, 2);
    CGContextScaleCTM(flipped, 1, -1);
    HIRect bounds = CGRectMake(0, 0, 2, 2);
    EXPECT_EQ(HIViewDrawCGImage(flipped, &bounds, image), noErr);
    drawn = CGBitmapContextCreateImage(flipped);
    EXPECT_EQ(standin::graphics::PixelAt(drawn, 0, 0), kRed);
    EXPECT_EQ(standin::graphics::PixelAt(drawn, 0, 1), kBlue);
    CGImageRelease(drawn);

    CGContextRelease(upright);
    CGContextRelease(flipped);
    CGImageRelease(image);
    // Both contexts and all images have been released, so neither live count may remain above 0.
    EXPECT_EQ(standin::graphics::LiveContextCount(), 0u);
    EXPECT_EQ(standin::graphics::LiveImageCount(), 0u);
}

TEST(Graphics, CallerBufferKeepsAlphaFirstByteOrder)
{
    // The 1 x 1 hit test: translate so the asked pixel lands on the buffer, then read its alpha.
    const UInt32 pixels[] = { 0x00000000, 0x80800000 }; // transparent left, half-transparent right
    // The right pixel, 0x80800000, has alpha 0x80 and red 0x80, which the case table expects back
    // in buffer bytes 0 and 1.
    CGImageRef image = standin::graphics::CreateImageFromPixels(2, 1, pixels);
    struct Case {
        CGFloat x;
        UInt8 alpha;
    } cases[] = { { 0, 0x00 }, { 1, 0x80 } };
    for (auto c : cases) {
        // The buffer starts with non-zero bytes, so the checks also prove that the clear and the
        // draw overwrote them.
        unsigned char buffer[4] = { 1, 2, 3, 4 };
        CGContextRef context = MakeContext(1, 1, buffer);
        CGContextClearRect(context, CGRectMake(0, 0, 1, 1));
        // Shifting left by x brings image column x onto the single buffer pixel; buffer[0] is
        // alpha and buffer[1] red, which shows alpha-first byte order in memory.
        CGContextTranslateCTM(context, -c.x, 0);
        CGContextDrawImage(context, CGRectMake(0, 0, 2, 1), image);
        EXPECT_EQ(buffer[0], c.alpha) << "x " << c.x;
        EXPECT_EQ(buffer[1], c.alpha) << "premultiplied red";
        CGContextRelease(context);
    }
    CGImageRelease(image);
}

TEST(Graphics, DrawingStartsFromWhatTheCallerLeftInTheBuffer)
{
    // A kept 1 x 1 context reused for several tests: the caller zeroes its buffer in between.
    const UInt32 opaque = 0xFFFF0000;
    CGImageRef image = standin::graphics::CreateImageFromPixels(1, 1, &opaque);
    const UInt32 clear = 0;
    CGImageRef transparent = standin::graphics::CreateImageFromPixels(1, 1, &clear);
    UInt32 buffer = 0;
    CGContextRef context = MakeContext(1, 1, &buffer);
    // Drawing does not clear first: the opaque image sets the pixel, and only after the caller
    // zeroes the buffer does drawing a fully transparent image leave 0, so blending starts from
    // whatever the buffer held.
    CGContextDrawImage(context, CGRectMake(0, 0, 1, 1), image);
    EXPECT_NE(buffer, 0u);
    buffer = 0;
    CGContextDrawImage(context, CGRectMake(0, 0, 1, 1), transparent);
    EXPECT_EQ(buffer, 0u);
    CGContextRelease(context);
    CGImageRelease(transparent);
    CGImageRelease(image);
}

TEST(Graphics, FillClearAndAlpha)
{
    CGContextRef context = MakeContext(4, 4);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 4));
    // In y-up coordinates x 0 to 2 is the left half, so column 1 becomes 0 while column 3 stays
    // blue.
    CGContextClearRect(context, CGRectMake(0, 0, 2, 4)); // left half, y-up
    CGContextSetAlpha(context, 0.5);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    // Rect (0, 0, 1, 1) in y-up is the bottom-left pixel, which PixelAt reads as x 0, y 3; alpha
    // 0.5 over a cleared pixel gives 255 * 0.5 = 127.5, checked as 0x80.
    CGContextFillRect(context, CGRectMake(0, 0, 1, 1)); // bottom-left pixel
    CGImageRef image = CGBitmapContextCreateImage(context);
    EXPECT_EQ(standin::graphics::PixelAt(image, 3, 0), kBlue);
    EXPECT_EQ(standin::graphics::PixelAt(image, 1, 0), 0u);
    EXPECT_EQ(standin::graphics::PixelAt(image, 0, 3) >> 24, 0x80u);
    CGImageRelease(image);
    CGContextRelease(context);
}

TEST(Graphics, UnsupportedBitmapLayoutsAreRefused)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // 16 bits per component, a zero width and kCGImageAlphaNone are each refused, and
    // CGBitmapContextCreate returns null.
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 16, 0, space, kCGImageAlphaPremultipliedFirst), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 0, 4, 8, 0, space, kCGImageAlphaPremultipliedFirst), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, space, kCGImageAlphaNone), nullptr);
    CGColorSpaceRelease(space);
}

TEST(Graphics, MaskMultipliesAlphaByGreyLevel)
{
    CGImageRef image = MakeRedOverBlue();
    // The mask is 2 x 1 while the image is 2 x 2; a white mask pixel leaves red fully opaque, and
    // a black one makes the pixel 0, so alpha scales with the mask's grey level.
    const UInt32 maskPixels[] = { 0xFFFFFFFF, 0xFF000000 };
    CGImageRef mask = standin::graphics::CreateImageFromPixels(2, 1, maskPixels);
    CGImageRef masked = CGImageCreateWithMask(image, mask);
    EXPECT_EQ(standin::graphics::PixelAt(masked, 0, 0), kRed);
    EXPECT_EQ(standin::graphics::PixelAt(masked, 1, 0), 0u);
    CGImageRelease(masked);
    CGImageRelease(mask);
    CGImageRelease(image);
}

TEST(Geometry, RectanglesAreHalfOpen)
{
    CGRect r = CGRectMake(5, 5, 10, 10);
    // The minimum edges belong to the rect and the maximum edges do not: (5, 5) is inside, x 15 is
    // outside, and a rect that starts at x 15 does not intersect.
    EXPECT_TRUE(CGRectContainsPoint(r, CGPointMake(5, 5)));
    EXPECT_FALSE(CGRectContainsPoint(r, CGPointMake(15, 10)));
    EXPECT_FALSE(CGRectIntersectsRect(r, CGRectMake(15, 5, 5, 5)));
    // Insetting by (2, 3) moves each edge inward, giving origin (7, 8) and size 10 - 4 by 10 - 6;
    // insetting by 6 on a width of 10 would leave -2, so the result is the null rect.
    EXPECT_TRUE(CGRectEqualToRect(CGRectInset(r, 2, 3), CGRectMake(7, 8, 6, 4)));
    EXPECT_TRUE(CGRectIsNull(CGRectInset(r, 6, 0)));
}

}
