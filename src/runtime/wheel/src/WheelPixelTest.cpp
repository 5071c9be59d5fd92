/*
 * Tests a point against layer images by drawing them into a single 1x1 bitmap pixel. The context
 * is shifted so the point lands on that pixel, and the first image that leaves it nonzero is a
 * hit. The pixel and context are shared by every call, so one test must finish before another
 * starts.
 */
#include "wheel/orbimenuWheelMac.h"

namespace {

// Kept for the life of the process: every test of a point draws into this one pixel.
UInt32 thePixel = 0;

CGColorSpaceRef ColorSpace()
{
    static CGColorSpaceRef colorSpace = CGColorSpaceCreateDeviceRGB();
    return colorSpace;
}

CGContextRef PixelContext()
{
    static CGContextRef bmContext = CGBitmapContextCreate(&thePixel, 1, 1, 8, 4, ColorSpace(),
        kCGImageAlphaPremultipliedFirst);
    return bmContext;
}

class SavedState {
public:
    explicit SavedState(CGContextRef context) : mContext(context) { CGContextSaveGState(mContext); }
    ~SavedState() { CGContextRestoreGState(mContext); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    CGContextRef mContext;
};

}

bool orbimenuWheelMac::HitTest(const CGPoint& point, SkinLayerIterator& iterator) const
{
    CGContextRef context = PixelContext();
    // Cleared before each test; only a pixel the drawing reaches becomes nonzero.
    thePixel = 0;
    // Restores the translation on every return, including an early hit.
    SavedState saved(context);
    CGContextTranslateCTM(context, -point.x, -point.y);
    while (iterator.LevelsLeftToIterate()) {
        if (!iterator.TestNextLevel())
            continue;
        while (iterator.LayersLeftToIterate()) {
            CGRect rect = CGRectZero;
            if (const ImageToken* image = iterator.GetNextLayerImage(rect)) {
                image->Draw(context, rect);
                if (thePixel != 0)
                    return true;
            }
        }
    }
    return false;
}
