/*
 * Plays a short animation centred on a screen point. A horizontal image strip of five frames is
 * drawn into a small overlay window, one frame at a time. Afterwards the window, the context and
 * the image are released. Any failure to load the strip or to make the window or context ends the
 * animation silently.
 */
#include "wheel/Poof.h"

#include "QvxWindowUtils.h"

#include <standin/cf.h>
#include <standin/graphics.h>
#include <standin/toolkit.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kPoofFrames = 5;
// Ticks are sixtieths of a second, so each frame shows for about 67 ms.
constexpr unsigned long kTicksPerFrame = 4;

struct ImageRelease {
    void operator()(OpaqueCGImage* image) const { CGImageRelease(image); }
};
struct ContextRelease {
    void operator()(OpaqueCGContext* context) const { CGContextRelease(context); }
};
struct WindowDisposal {
    void operator()(OpaqueWindowPtr* window) const { DisposeWindow(window); }
};
using ImageHolder = std::unique_ptr<OpaqueCGImage, ImageRelease>;

// Returns null on any failure, and each intermediate object is released on every path.
ImageHolder LoadPoofStrip()
{
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFStringRef name = CFStringCreateWithCString(nullptr, "ToolbarPoof.png", kCFStringEncodingASCII);
    if (!bundle || !name) {
        if (name)
            CFRelease(name);
        return nullptr;
    }
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
    CFRelease(name);
    if (!url)
        return nullptr;
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    CFRelease(url);
    if (!provider)
        return nullptr;
    ImageHolder image(CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault));
    CGDataProviderRelease(provider);
    return image;
}

}

void DoPoofAnnimation(Point point)
{
    const ImageHolder strip = LoadPoofStrip();
    if (!strip)
        return;
    const std::size_t imageWidth = CGImageGetWidth(strip.get());
    const std::size_t imageHeight = CGImageGetHeight(strip.get());
    // Integer division: a strip 160 pixels wide gives frames 32 pixels wide.
    const CGFloat frameWidth = CGFloat(imageWidth / kPoofFrames);
    const CGFloat frameHeight = CGFloat(imageHeight);
    Rect bounds {};
    // Centres the window on the point: at (100, 100), a 32 by 32 frame gives left 84, top 84,
    // right 116 and bottom 116.
    bounds.left = SInt16(point.h - std::trunc(frameWidth * 0.5));
    bounds.top = SInt16(point.v - std::trunc(frameHeight * 0.5));
    bounds.right = SInt16(bounds.left + std::trunc(frameWidth));
    bounds.bottom = SInt16(bounds.top + frameHeight);
    const std::unique_ptr<OpaqueWindowPtr, WindowDisposal> window(
        qvx::CreateOverlayWindow(kWindowNoAttributes, bounds, kOverlayWindowClass));
    if (!window)
        return;
    CGContextRef made = nullptr;
    if (CreateCGContextForPort(GetWindowPort(window.get()), &made) != noErr || !made)
        return;
    const std::unique_ptr<OpaqueCGContext, ContextRelease> context(made);
    ShowWindow(window.get());
    CGFloat x = 0;
    for (int frame = 0; frame < kPoofFrames; ++frame) {
        // The whole strip moves left by one frame each time; the window shows one frame of it.
        const CGRect rect = CGRectMake(x, 0, CGFloat(imageWidth), CGFloat(imageHeight));
        // Clearing first keeps earlier frames from showing through transparent pixels.
        CGContextClearRect(context.get(), rect);
        CGContextDrawImage(context.get(), rect, strip.get());
        CGContextFlush(context.get());
        unsigned long finalTicks = 0;
        // Blocks the calling thread for the frame's time.
        Delay(kTicksPerFrame, &finalTicks);
        x -= frameWidth;
    }
}
