#pragma once
// Core Graphics on cairo: geometry, colour spaces, data providers, PNG images and bitmap
// contexts (8 bits per component, premultiplied alpha). Bitmap contexts are y-up like the
// platform's; contexts the toolkit hands to drawing handlers are flipped (y-down).

#include "standin/core.h"
#include "standin/cf/base.h"
#include "standin/cf/url.h"

#include <cstddef>

using CGFloat = double;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};
struct CGSize {
    CGFloat width;
    CGFloat height;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};
struct CGAffineTransform {
    CGFloat a, b, c, d, tx, ty;
};
using HIPoint = CGPoint;
using HISize = CGSize;
using HIRect = CGRect;

inline constexpr CGRect CGRectZero { { 0, 0 }, { 0, 0 } };
inline constexpr CGPoint CGPointZero { 0, 0 };
inline constexpr CGSize CGSizeZero { 0, 0 };
inline constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return { { x, y }, { w, h } }; }
inline constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) { return { x, y }; }
inline constexpr CGSize CGSizeMake(CGFloat w, CGFloat h) { return { w, h }; }

CGFloat CGRectGetMinX(CGRect rect);
CGFloat CGRectGetMinY(CGRect rect);
CGFloat CGRectGetMaxX(CGRect rect);
CGFloat CGRectGetMaxY(CGRect rect);
CGFloat CGRectGetMidX(CGRect rect);
CGFloat CGRectGetMidY(CGRect rect);
CGFloat CGRectGetWidth(CGRect rect);
CGFloat CGRectGetHeight(CGRect rect);
CGRect CGRectStandardize(CGRect rect);
bool CGRectIsEmpty(CGRect rect);
bool CGRectIsNull(CGRect rect);
bool CGRectEqualToRect(CGRect a, CGRect b);
bool CGPointEqualToPoint(CGPoint a, CGPoint b);
bool CGSizeEqualToSize(CGSize a, CGSize b);
// Half-open: the maximum edges are outside.
bool CGRectContainsPoint(CGRect rect, CGPoint point);
bool CGRectContainsRect(CGRect outer, CGRect inner);
bool CGRectIntersectsRect(CGRect a, CGRect b);
CGRect CGRectIntersection(CGRect a, CGRect b);
CGRect CGRectUnion(CGRect a, CGRect b);
CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy);
CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy);
CGRect CGRectIntegral(CGRect rect);

inline constexpr CGAffineTransform CGAffineTransformIdentity { 1, 0, 0, 1, 0, 0 };
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t);

// The Core Graphics objects are Core Foundation objects of their own type IDs: CFRetain,
// CFRelease and CFGetTypeID work on them.
struct OpaqueCGContext;
using CGContextRef = OpaqueCGContext*;
// The image's opaque type is not named CGImage: that name belongs to the image token class.
struct OpaqueCGImage;
using CGImageRef = OpaqueCGImage*;
struct OpaqueCGColorSpace;
using CGColorSpaceRef = OpaqueCGColorSpace*;
struct OpaqueCGDataProvider;
using CGDataProviderRef = OpaqueCGDataProvider*;

using CGBitmapInfo = UInt32;
enum CGImageAlphaInfo : UInt32 {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7,
};
enum : CGBitmapInfo {
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrderMask = 0x7000,
    kCGBitmapByteOrderDefault = 0 << 12,
    kCGBitmapByteOrder16Little = 1 << 12,
    kCGBitmapByteOrder32Little = 2 << 12,
    kCGBitmapByteOrder16Big = 3 << 12,
    kCGBitmapByteOrder32Big = 4 << 12,
};
enum CGColorRenderingIntent : int {
    kCGRenderingIntentDefault = 0,
    kCGRenderingIntentAbsoluteColorimetric,
    kCGRenderingIntentRelativeColorimetric,
    kCGRenderingIntentPerceptual,
    kCGRenderingIntentSaturation,
};
enum CGInterpolationQuality : int {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationHigh = 3,
};

CFTypeID CGContextGetTypeID();
CFTypeID CGImageGetTypeID();
CFTypeID CGColorSpaceGetTypeID();
CFTypeID CGDataProviderGetTypeID();

// Colour spaces.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);

// Data providers.
using CGDataProviderReleaseDataCallback = void (*)(void* info, const void* data, std::size_t size);
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, std::size_t size,
    CGDataProviderReleaseDataCallback releaseData);
// Reads the whole file now; null when it cannot be read.
CGDataProviderRef CGDataProviderCreateWithFilename(const char* path);
// A file URL's contents, read now; null for other URLs or an unreadable file.
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
// Keeps the data retained.
CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

// Images.
// Null when the data is no PNG.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat* decode, bool shouldInterpolate,
    CGColorRenderingIntent intent);
// A copy of `image` whose alpha is multiplied by the grey levels of `mask` (white = opaque).
CGImageRef CGImageCreateWithMask(CGImageRef image, CGImageRef mask);
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
std::size_t CGImageGetWidth(CGImageRef image);
std::size_t CGImageGetHeight(CGImageRef image);
std::size_t CGImageGetBitsPerComponent(CGImageRef image);
std::size_t CGImageGetBitsPerPixel(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);

// Bitmap contexts. `data` may be null (the context owns its pixels) or the caller's buffer of
// height x bytesPerRow bytes, which the context keeps current after every drawing call in the
// layout `bitmapInfo` asks for (alpha first and big-endian order by default: A, R, G, B bytes).
// 32-bit RGB layouts and 8-bit grey (no alpha) or alpha-only layouts are supported.
CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
    std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
void* CGBitmapContextGetData(CGContextRef context);
std::size_t CGBitmapContextGetWidth(CGContextRef context);
std::size_t CGBitmapContextGetHeight(CGContextRef context);
std::size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// Drawing.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef context);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetGrayFillColor(CGContextRef context, CGFloat gray, CGFloat a);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextClearRect(CGContextRef context, CGRect rect);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
// Draws the image into the rectangle: right side up in a y-up context (upside down in a flipped one).
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
void CGContextFlush(CGContextRef context);
void CGContextSynchronize(CGContextRef context);

// Draws the image right side up in a flipped (y-down) context.
OSStatus HIViewDrawCGImage(CGContextRef context, const HIRect* bounds, CGImageRef image);

namespace standin::graphics {

// Decodes a PNG file; null when it cannot be read or decoded.
CGImageRef LoadPNGFile(const char* path);
// Writes the image as PNG through a temporary file and a rename; false on failure.
bool WritePNGFile(CGImageRef image, const char* path);
// The premultiplied pixel at (x, y), counted from the image's top-left, as 0xAARRGGBB.
UInt32 PixelAt(CGImageRef image, std::size_t x, std::size_t y);
// A new image of `width` x `height` premultiplied 0xAARRGGBB pixels, rows from the top.
CGImageRef CreateImageFromPixels(std::size_t width, std::size_t height, const UInt32* pixels);
// The QuickDraw current port, as a flipped (y-down) context that drawing "into the current
// port" goes to; null when there is none. The toolkit sets it while a window draws.
void SetCurrentPort(CGContextRef context);
CGContextRef CurrentPort();
// Live objects of each kind, so tests can see leaks.
std::size_t LiveImageCount();
std::size_t LiveContextCount();

}
