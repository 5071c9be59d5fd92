/*
 * Paints a fixed 1200 by 900 test picture into a clipped area, scaled by a zoom percentage and
 * shifted by scroll amounts. The picture is a few large shapes under a translucent grid, and every
 * second crossing is labelled with its picture coordinates. DrawDocumentPicture fills the area
 * grey and works out where the picture's top-left corner lands. It then maps every shape through
 * one lambda that scales picture units and offsets them. Fill and Label are its only helpers.
 */
#include "document_picture.h"

#include "standin/toolkit.h"

#include <algorithm>
#include <string>

namespace standin::suitehost::detail {

namespace {

constexpr double kPictureWidth = 1200;
constexpr double kPictureHeight = 900;
constexpr double kMargin = 10;
constexpr double kGrid = 100;

void Fill(CGContextRef context, double r, double g, double b, CGRect rect)
{
    CGContextSetRGBFillColor(context, r, g, b, 1.0);
    CGContextFillRect(context, rect);
}

void Label(CGContextRef context, const std::string& text, CGRect at)
{
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    // Rect takes top, left, bottom, right as 16-bit integers, so the fractional CGRect is
    // truncated.
    const Rect bounds { SInt16(at.origin.y), SInt16(at.origin.x), SInt16(at.origin.y + at.size.height),
        SInt16(at.origin.x + at.size.width) };
    DrawThemeTextBox(string, kThemeSmallSystemFont, kThemeStateActive, false, &bounds, teFlushLeft, context);
    CFRelease(string);
}

}

void DrawDocumentPicture(CGContextRef context, CGRect area, double zoom, double across, double down)
{
    // Saving and restoring the state keeps the clip from leaking into the caller's later drawing.
    CGContextSaveGState(context);
    CGContextClipToRect(context, area);
    Fill(context, 0.55, 0.55, 0.57, area);

    const double scale = zoom / 100.0;
    const double width = kPictureWidth * scale;
    const double height = kPictureHeight * scale;
    // This is how far the picture plus both margins overflows the area, or 0 when it fits. At zoom
    // 200 the width is 2400, so in an 800-wide area spareX is 2400 + 20 - 800 = 1620.
    const double spareX = std::max(0.0, width + 2 * kMargin - area.size.width);
    const double spareY = std::max(0.0, height + 2 * kMargin - area.size.height);
    // Scroll offsets are clamped to that overflow, so scrolling never shows space past the far
    // edge and has no effect when the picture fits.
    const double left = area.origin.x + kMargin - std::clamp(across, 0.0, spareX);
    const double top = area.origin.y + kMargin - std::clamp(down, 0.0, spareY);
    auto at = [&](double x, double y, double w, double h) {
        return CGRectMake(left + x * scale, top + y * scale, w * scale, h * scale);
    };

    // Sky, sun, hills and a house: shapes that are easy to tell apart in any part of the picture.
    Fill(context, 1, 1, 1, at(0, 0, kPictureWidth, kPictureHeight));
    Fill(context, 0.62, 0.80, 0.96, at(0, 0, kPictureWidth, 520));
    CGContextSetRGBFillColor(context, 0.98, 0.80, 0.20, 1.0);
    CGContextFillEllipseInRect(context, at(880, 80, 160, 160));
    CGContextSetRGBFillColor(context, 0.30, 0.62, 0.30, 1.0);
    CGContextFillEllipseInRect(context, at(-200, 420, 900, 500));
    CGContextFillEllipseInRect(context, at(500, 460, 900, 480));
    Fill(context, 0.80, 0.30, 0.24, at(300, 380, 220, 180));
    Fill(context, 0.40, 0.24, 0.16, at(390, 470, 50, 90));
    Fill(context, 0.95, 0.95, 0.80, at(330, 410, 50, 40));

    // The grid, every 100 pixels of the picture, with each crossing's coordinates.
    CGContextSetRGBFillColor(context, 0.1, 0.1, 0.1, 0.35);
    for (double x = 0; x <= kPictureWidth; x += kGrid)
        CGContextFillRect(context, at(x, 0, 1 / scale, kPictureHeight));
    for (double y = 0; y <= kPictureHeight; y += kGrid)
        CGContextFillRect(context, at(0, y, kPictureWidth, 1 / scale));
    // Labels go at every second crossing: x runs 0, 200, … 1000 and y runs 0, 200, … 800. The
    // loops stop below the full size, so no label starts on the far edges.
    for (double y = 0; y < kPictureHeight; y += 2 * kGrid)
        for (double x = 0; x < kPictureWidth; x += 2 * kGrid) {
            const CGRect box = at(x, y, 0, 0);
            Label(context, std::to_string(int(x)) + "," + std::to_string(int(y)),
                CGRectMake(box.origin.x + 3, box.origin.y + 2, 60, 14));
        }
    CGContextRestoreGState(context);
}

}
